#pragma once

#include <QString>

#include <string>

// Text that comes from cameras and network announcements (names, descriptions, comments), made
// fit for widgets that would otherwise interpret it: a menu entry takes "&" as a mnemonic and a
// tab as the start of a shortcut, so "&" is doubled and control characters become spaces.
// Rich text is never involved: the widgets showing such text are set to plain text.
QString PlainMenuText(const std::string& text);
