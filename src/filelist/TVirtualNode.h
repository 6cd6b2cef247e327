#pragma once

#include "platform/ENorvaneError.h"

#include <QList>
#include <QString>

#include <optional>

// A state the program never expects (an internal fault), with its German message.
class EInternalError : public ENorvaneError {
public:
    using ENorvaneError::ENorvaneError;
};

// One child of a virtual folder as the shell reports it.
struct TShellChild {
    // The full parsing name: "\\SRV\SHARE", "C:\DIR"; a shell link is given resolved to its
    // target (empty when it cannot be resolved).
    QString ParsingName;
    // The in-folder name: for a file-system folder its in-folder parsing name, otherwise
    // its in-folder display name; may be empty.
    QString InFolderName;
    bool FileSystem = false;         // a file-system object
    bool Folder = false;             // a folder
    bool FileSystemAncestor = false; // holds file-system objects
};

// A tree node whose folder is not a file-system folder (the network neighbourhood, a
// computer or a workgroup in it), as a file list lists it. The tree implements it; the
// list keeps it for its reloads.
class TVirtualNode {
public:
    virtual ~TVirtualNode() = default;

    // The tree's path of the node; the list's path while it shows the node.
    virtual QString TreePath() const = 0;
    // Whether the node is virtual, and whether its folder is a file-system folder (then the
    // list allows renaming).
    virtual bool IsVirtual() const = 0;
    virtual bool IsFileSystemFolder() const = 0;
    // The node's child folders; nothing when the enumeration cannot start.
    virtual std::optional<QList<TShellChild>> Children() const = 0;
};

// The network neighbourhood of the drive map: its shares, each a file-system folder named
// by its "\\SERVER\SHARE" path.
class TNetworkNeighbourhood : public TVirtualNode {
public:
    // treePath: the path the tree gives the network root.
    explicit TNetworkNeighbourhood(QString treePath) : FTreePath(std::move(treePath)) {}

    QString TreePath() const override { return FTreePath; }
    bool IsVirtual() const override { return true; }
    bool IsFileSystemFolder() const override { return false; }
    // Uses the drive map: call on the user-interface thread. Nothing when the map has no
    // network.
    std::optional<QList<TShellChild>> Children() const override;

private:
    QString FTreePath;
};
