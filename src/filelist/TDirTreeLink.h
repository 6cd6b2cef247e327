#pragma once

#include <QString>

#include <optional>

// What a file list asks of the directory tree that drives it. The tree implements this; a
// list works without one (TDirView::SetTreeLink(nullptr), the default).
class TDirTreeLink {
public:
    virtual ~TDirTreeLink() = default;

    // Whether the tree holds the directory path and knows it to be a recycle bin; nothing
    // when the tree does not hold it, so the list decides by the path.
    virtual std::optional<bool> IsRecycleBin(const QString& path) const = 0;

    // The list found no subdirectory in path (told for network drives only, where the
    // tree cannot cheaply find out itself).
    virtual void SetHasNoChildren(const QString& path) = 0;
};
