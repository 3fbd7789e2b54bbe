#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QLineEdit;

// A four-field IPv4 entry that takes an address as people type it. Each field holds one to
// three digits worth 0 to 255; an empty field counts as 0. A dot, or a third digit, moves on to
// the next field (a dot right after a third digit moved on is taken as that same step);
// Backspace takes back what was typed last, also the step to the next field; the arrow keys
// walk across the dots; a digit typed over
// a lone 0 replaces it; a whole address pasted into any field fills the fields from there. A key
// a field refuses (a fourth digit, a value above 255, a letter) leaves the field as it was and
// shows kRangeHint as a tool tip at the field.
//
// Threading: user-interface thread only.
class CIPAddressCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kRangeHint = "Each part of the address is a number from 0 to 255";

    explicit CIPAddressCtrl(QWidget* parent = nullptr);

    // The address in host byte order (first field in the most significant byte).
    std::uint32_t address() const;
    void setAddress(std::uint32_t hostOrderAddress);
    QLineEdit* field(int index) const { return fields_[index]; }

    // The octets of a pasted text such as "10.77.0.11" (one to four fields of one to three
    // digits, each 0 to 255, surrounding blanks ignored); none when it is not such a text.
    static std::optional<std::vector<int>> ParseOctets(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int IndexOf(QObject* watched) const;
    bool OnKeyPress(int index, int key);
    void MoveTo(int index, bool atEnd);
    void OnTextEdited(int index, const QString& text);
    void ExplainRejection(int index);
    // Puts the octets of an address text into the fields from index on; false when the text is
    // no address.
    bool Spread(int index, const QString& text);

    std::array<QLineEdit*, 4> fields_{};
    // How the focus came to a field by typing, until the next key there: a dot typed right after
    // a third digit moved on is not another step, and Backspace takes the step back.
    enum class Step { None, Dot, Digits };
    struct Entered {
        int index = -1;
        Step step = Step::None;
    };
    Entered entered_;
};
