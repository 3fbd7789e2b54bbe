/*
 * Sends key events and clipboard pastes to the address entry of the add-device dialog and compares
 * the number the dialog returns with the dotted text expected. Each table row gets a fresh dialog,
 * and typing starts only once the first field has the focus. The keys then go to whichever widget
 * holds the focus at that moment, so moving between fields is tested along with the digits. Two
 * further tests call the paste parser directly and check the hint shown for a refused digit.
 */
#include "CAddDeviceDlg.h"
#include "CIPAddressCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

namespace {

// The first field is the top byte: 0x0A4D000B gives 10.77.0.11.
QString Dotted(std::uint32_t address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

// Types into whichever field has the focus, as a person at the keyboard does: '<' is
// Backspace, '^' pastes the clipboard, '[' and ']' are the Left and Right arrows.
void Type(const QString& keys)
{
    // The focus is looked up again for every key, because the key before may have moved it to
    // another field.
    for (QChar c : keys) {
        QWidget* focus = QApplication::focusWidget();
        // A failure here returns from this helper only; the calling test carries on with the
        // failure recorded.
        QVERIFY(focus != nullptr);
        if (c == QLatin1Char('<'))
            QTest::keyClick(focus, Qt::Key_Backspace);
        else if (c == QLatin1Char('^'))
            QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
        else if (c == QLatin1Char('['))
            QTest::keyClick(focus, Qt::Key_Left);
        else if (c == QLatin1Char(']'))
            QTest::keyClick(focus, Qt::Key_Right);
        else
            QTest::keyClick(focus, c.toLatin1());
    }
}

}  // namespace

class AddressEntryTest : public QObject {
    Q_OBJECT
private slots:
    void typedAddressIsTheAddressTaken_data();
    void typedAddressIsTheAddressTaken();
    void pastedTextParsing();
    void refusedKeyIsExplainedAtTheField();
};

void AddressEntryTest::typedAddressIsTheAddressTaken_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("address");
    QTest::newRow("untouched") << "" << "" << "0.0.0.0";
    QTest::newRow("short fields with dots") << "" << "10.77.0.11" << "10.77.0.11";
    QTest::newRow("dot after a full field") << "" << "192.168.0.5" << "192.168.0.5";
    QTest::newRow("full fields without dots") << "" << "192168100200" << "192.168.100.200";
    QTest::newRow("backspace back over a dot") << "" << "10.7<<<2.1.1.1" << "12.1.1.1";
    // With no dot typed, one Backspace removes the 2, leaving 19, and the 3 makes 193. In the next
    // row the typed dot uses up a Backspace of its own before the 2 goes.
    QTest::newRow("backspace after a full field") << "" << "192<3.1.1.1" << "193.1.1.1";
    QTest::newRow("backspace over a dot after a full field") << "" << "192.<<8.1.1.1" << "198.1.1.1";
    QTest::newRow("extra dot at the end") << "" << "1.2.3.4." << "1.2.3.4";
    // 25 stands, the 6 would make 256 and is dropped, and the dot then moves on as usual.
    QTest::newRow("more than 255 refused") << "" << "256.1.1.1" << "25.1.1.1";
    // From the end, five steps left pass the last 1, a dot, the third field's 1, another dot and
    // the 7, so the 0 lands inside 17 and makes 107.
    QTest::newRow("arrows across the dots") << "" << "10.17.1.1[[[[[0" << "10.107.1.1";
    QTest::newRow("arrow right into the next field") << "" << "1.2]]3" << "1.2.3.0";
    QTest::newRow("paste a whole address") << "10.77.0.11" << "^" << "10.77.0.11";
    QTest::newRow("paste with blanks") << " 10.1.2.3\n" << "^" << "10.1.2.3";
    // The pasted part fills from the field with the focus, here the third.
    QTest::newRow("paste the rest") << "0.11" << "10.77.^" << "10.77.0.11";
    QTest::newRow("paste over typed digits") << "10.1.2.3" << "12^" << "10.1.2.3";
    QTest::newRow("paste refused") << "10.x.1.1" << "^" << "0.0.0.0";
}

void AddressEntryTest::typedAddressIsTheAddressTaken()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, keys);
    QFETCH(QString, address);
    QApplication::clipboard()->setText(clipboard);
    CAddDeviceDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_VERIFY(QApplication::focusWidget() == dialog.addressControl()->field(0));
    Type(keys);
    dialog.accept();
    QCOMPARE(Dotted(dialog.address()), address);
}

void AddressEntryTest::pastedTextParsing()
{
    QCOMPARE(CIPAddressCtrl::ParseOctets("1.2.3.4"), (std::optional<std::vector<int>>{{1, 2, 3, 4}}));
    QCOMPARE(CIPAddressCtrl::ParseOctets("7.8"), (std::optional<std::vector<int>>{{7, 8}}));
    // The text itself is the failure message, so a report names the input that was wrongly taken.
    for (const char* bad : {"1.2.3.4.5", "1..2", "256.1.1.1", "1.2.3.a", "1234.1.1.1", ""})
        QVERIFY2(!CIPAddressCtrl::ParseOctets(bad), bad);
}

// A key the field refuses leaves it as it was, and says why where the operator looks.
void AddressEntryTest::refusedKeyIsExplainedAtTheField()
{
    CAddDeviceDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_VERIFY(QApplication::focusWidget() == dialog.addressControl()->field(0));
    // 30 is within range, so no hint may show yet; one more 0 would make 300, above 255.
    Type("30");
    QVERIFY(!QToolTip::isVisible());
    Type("0");
    QCOMPARE(dialog.addressControl()->field(0)->text(), QStringLiteral("30"));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString::fromUtf8(CIPAddressCtrl::kRangeHint));
}

QTEST_MAIN(AddressEntryTest)
#include "AddressEntryTest.moc"
