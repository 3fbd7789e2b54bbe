#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// "Image Description": the camera's description of its images in one multi-line edit, at most
// the 260 UTF-16 units the camera's resource holds. `descriptionText` is shown when the dialog
// opens and read back on OK.
//
// Threading: user-interface thread only.
class CImageDescription : public QDialog {
    Q_OBJECT
public:
    static constexpr int kEditId = 1013;

    explicit CImageDescription(QWidget* parent = nullptr);

    QString descriptionText;
    QPlainTextEdit* edit() const { return edit_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void KeepWithinLimit();

    QPlainTextEdit* edit_;
};
