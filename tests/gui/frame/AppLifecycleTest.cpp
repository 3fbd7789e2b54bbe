/*
 * Runs the whole application object twice within each test, to show that choices made in the first
 * run reach the settings store and come back in the second. Both tests work in one temporary home,
 * which is put in place before the first application object exists. The store is shared between
 * the tests as well, so each one checks only the keys it has set or expects by default. The inner
 * scopes matter: the first object has to be gone before the store is read and the next object
 * starts.
 */
#include "CMainFrame.h"
#include "CPyrelle2App.h"
#include "CVMR_Capture.h"
#include "CommandIds.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The application object reads its settings after the window exists and writes them at exit.
class AppLifecycleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        // This has to come before the first QSettings, since Qt works out its settings folder from
        // the environment on first use. HOME decides where the default Pictures and Videos folders
        // lie.
        qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
        qputenv("HOME", home_.path().toUtf8());
    }

    void exitWritesTheThreeSettings()
    {
        {
            CPyrelle2App app;
            QVERIFY(app.InitInstance({}, false));
            QVERIFY(app.mainWindow()->isVisible());
            QCOMPARE(app.snapshotPath, home_.filePath("Pictures"));
            QVERIFY(!app.useArea);
            app.useArea = true;  // as the Settings dialog would
            app.snapshotPath = QStringLiteral("/data/snaps");
            app.ExitInstance();
        }
        // Made without arguments, it takes the organisation, application name and format set for
        // the program, so the file name below checks those too.
        QSettings store;
        QCOMPARE(store.fileName(), home_.filePath("config/VEXO Systems/VEXO IR Camera Player.ini"));
        QCOMPARE(store.value("settings/usearea").toInt(), 1);
        QCOMPARE(store.value("settings/snapshotpath").toString(), QStringLiteral("/data/snaps"));
        QCOMPARE(store.value("settings/videopath").toString(), home_.filePath("Videos"));

        CPyrelle2App again;
        QVERIFY(again.InitInstance({}, false));
        QVERIFY(again.useArea);
        QCOMPARE(again.snapshotPath, QStringLiteral("/data/snaps"));
        again.ExitInstance();
    }

    void thermalChoicesAreKeptInTheirOwnGroup()
    {
        {
            CPyrelle2App app;
            QVERIFY(app.InitInstance({}, false));
            CMainFrame& frame = *app.mainWindow();
            QVERIFY(frame.Action(ThermalCommandId::PaletteWhiteHot)->isChecked());
            for (std::uint32_t id : {ThermalCommandId::PaletteIron, ThermalCommandId::Fahrenheit,
                                     ThermalCommandId::GainEqualised}) {
                QVERIFY(frame.Action(id)->isEnabled());
                frame.Action(id)->trigger();
            }
            QCOMPARE(frame.session().capture().Thermal().Palette(), ThermalPalette::Iron);
            QVERIFY(frame.session().capture().Thermal().Fahrenheit());
            QCOMPARE(frame.session().capture().Thermal().Mode(), GainMode::Equalised);
            // A second trigger switches equalising off, so the store must hold false and the next
            // start must come up in linear mode.
            frame.Action(ThermalCommandId::GainEqualised)->trigger();  // off again
            app.ExitInstance();
        }
        QSettings store;
        // The palette is kept as a number, 2 for Iron; renumbering the palettes would change what
        // saved settings mean.
        QCOMPARE(store.value("thermal/palette").toInt(), 2);
        QCOMPARE(store.value("thermal/fahrenheit").toBool(), true);
        QCOMPARE(store.value("thermal/equalised").toBool(), false);
        QVERIFY(!store.contains("settings/palette"));

        CPyrelle2App again;
        QVERIFY(again.InitInstance({}, false));
        QVERIFY(again.mainWindow()->Action(ThermalCommandId::PaletteIron)->isChecked());
        QVERIFY(again.mainWindow()->Action(ThermalCommandId::Fahrenheit)->isChecked());
        QCOMPARE(again.mainWindow()->session().capture().Thermal().Palette(), ThermalPalette::Iron);
        QCOMPARE(again.mainWindow()->session().capture().Thermal().Mode(), GainMode::Linear);
        again.ExitInstance();
    }

private:
    // Lives as long as the test object, so both tests see the same store; the folder is deleted
    // with it.
    QTemporaryDir home_;
};

QTEST_MAIN(AppLifecycleTest)
#include "AppLifecycleTest.moc"
