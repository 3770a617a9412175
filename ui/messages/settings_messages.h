#pragma once

#include <QString>

// What the window says about the settings store beyond what it could not keep: a store that
// could be read but not written, and a link that stood in the store's place.

// The store's settings are used, but changes to them cannot be kept (OpenedSettings::readOnly).
QString settingsReadOnlyText();

// A link stood at the settings file's place or its folder's; it was set aside under
// `movedAside`, and what it led to was left as it was (OpenedSettings::movedAsideLink).
QString settingsLinkSetAsideText();
QString settingsLinkSetAsideDetails(const QString &movedAside);
