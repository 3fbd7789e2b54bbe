#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// "Text Comment": one comment's label and value, each at most what the camera's resource holds.
// Empty texts are accepted.
//
// Threading: user-interface thread only.
class CTextComment : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLabelId = 1016;
    static constexpr int kValueId = 1017;

    explicit CTextComment(QWidget* parent = nullptr);

    QString label;
    QString value;
    QLineEdit* labelEdit() const { return labelEdit_; }
    QLineEdit* valueEdit() const { return valueEdit_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* labelEdit_;
    QLineEdit* valueEdit_;
};
