#pragma once

#include <QDialog>

// About the program: version and the keyboard use of each camera family.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static const char* const kKeyboardTexts[5];
};
