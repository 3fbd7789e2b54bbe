#pragma once

#include <QDialog>

// About the program: version, copyright, the keyboard use of each camera family and the focus
// keys that all families share.
//
// Threading: user-interface thread only.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static const char* const kKeyboardTexts[5];
    static const char* const kFocusKeysText;
    static const char* const kCopyrightText;
};
