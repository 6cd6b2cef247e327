#pragma once

#include "shell/settings/TOptions.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class TOxRegistry;

// What reading the store needs to know of the world around it.
struct TLoadContext {
    QSize Screen{1024, 768};    // for the window-bounds corrections
    QByteArray SearchPath;      // PATH at start: programs of function keys on a first start
    bool NetworkPresent = true; // the default of "ShowNetwork"
};

// One key (or one group of keys) of the store: how it is read into the options and
// written from them. Later components add rows; nothing else changes.
struct TSettingRow {
    QString Section;
    QString Key; // empty for rows that cover a numbered group of keys
    std::function<void(const TOxRegistry&, TOptions&, const TLoadContext&)> Read;
    std::function<void(TOxRegistry&, const TOptions&)> Write;
};

// Every key of the store, in the order it is read (section Window first).
const QList<TSettingRow>& SettingsTable();

// Reads every row into options.
void ReadSettings(const TOxRegistry& store, TOptions& options, const TLoadContext& context);
// Writes every row from options. Sections of numbered entries are erased first, so
// entries deleted from a history do not come back.
void WriteSettings(TOxRegistry& store, const TOptions& options);

// A window rectangle corrected to lie on a screen of this size: a width or height below
// 50 becomes half the screen's, a top with less than 50 pixels of screen below it and a
// left with less than 50 pixels right of it become 50.
QRect CorrectedBounds(const QRect& bounds, const QSize& screen);
