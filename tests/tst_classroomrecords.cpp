// The classroom's records in the real world: an outside look at the journal, server errors
// that are no refusal and refusals that are, a full disc at start, leaving while the server
// holds a call, one learner on two computers, two courses on one server, and what a
// settings line may carry. Against the private cluster of tests/with-postgres.sh; the
// leaving is tried with the real player under an X server.
#include "ClassroomFixture.h"
#include "FixtureCourse.h"
#include "LearnerJournal.h"
#include "PgConnection.h"
#include "PointerEvents.h"
#include "ServerLearnerStore.h"
#include "ServerSync.h"
#include "Trace.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <pwd.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

/// A small file system of its own at FOLDER, filled up; false when mounting is not allowed.
bool mountFullDisc(const QString& folder)
{
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") != 0)
        return false;
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) { }
    return true;
}

} // namespace

class ClassroomRecordsTest : public ClassroomFixture {
    Q_OBJECT

private:
    QString lessons(const QString& where)
    {
        return m_server->sql(QStringLiteral("select coalesce(string_agg(leccion::text, ',' order by leccion), '') from tamsel.lecciones_usuario where %1").arg(where));
    }
    /// Every insert into the visits fails with SQLSTATE until dropped.
    void failVisits(const QString& sqlState)
    {
        m_server->sql(QStringLiteral("create or replace function tamsel.falla() returns trigger language plpgsql as "
                                     "$$ begin raise exception 'falla a propósito' using errcode = '%1'; end $$;"
                                     "create or replace trigger falla before insert on tamsel.lecciones_usuario "
                                     "for each row execute function tamsel.falla()").arg(sqlState));
    }
    void stopFailing() { m_server->sql(QStringLiteral("drop trigger falla on tamsel.lecciones_usuario")); }

private Q_SLOTS:
    void initTestCase() { openTraceWhenAsked(); }
    void init()
    {
        m_told.clear();
        if (ClassroomServer::isAvailable()) // else the tests that need it skip
            setUpServer(QStringLiteral("tamsel_registros"));
    }
    void cleanup() { tearDownServer(); }

    // ---- what a settings line may carry, and who the learner is ----

    void secretsNeverShowAndHostsStayAsWritten_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("secret");
        QTest::newRow("hosts in a list") << "postgresql://aula1:5432,aula2:5433/tamsel?target_session_attrs=read-write"
                                        << "postgresql://aula1:5432,aula2:5433/tamsel?target_session_attrs=read-write" << false;
        QTest::newRow("hosts and a password") << "postgresql://ana:se@cr:et@aula1,aula2/tamsel" << "postgresql://ana:xxxxx@aula1,aula2/tamsel" << true;
        QTest::newRow("key password in a URI") << "postgresql://aula/tamsel?sslkey=/k.pem&SSLPASSWORD=clave&user=ana"
                                              << "postgresql://aula/tamsel?sslkey=/k.pem&SSLPASSWORD=xxxxx&user=ana" << true;
        QTest::newRow("password as an encoded name") << "postgres://aula/tamsel?pass%77ord=clave" << "postgres://aula/tamsel?pass%77ord=xxxxx" << true;
        QTest::newRow("key password in keywords") << "host=aula sslpassword='cla ve' user=ana" << "host=aula sslpassword=xxxxx user=ana" << true;
        QTest::newRow("empty password") << "host=aula password='' user=ana" << "host=aula password=xxxxx user=ana" << true;
        QTest::newRow("password as libpq reads it") << "host=aula password= user=ana" << "host=aula password= xxxxx" << true;
        QTest::newRow("a user named password") << "host=aula user=password" << "host=aula user=password" << false;
        QTest::newRow("IPv6 host") << "postgresql://[::1]:5432/tamsel" << "postgresql://[::1]:5432/tamsel" << false;
    }
    void secretsNeverShowAndHostsStayAsWritten()
    {
        QFETCH(QString, target);
        QFETCH(QString, shown);
        QFETCH(bool, secret);
        QCOMPARE(PgConnection::redacted(target), shown);
        QCOMPARE(PgConnection::hasPassword(target), secret);
    }

    void aJournalPerServerAndCourse()
    {
        const QString one = QStringLiteral("postgresql://aula1,aula2/tamsel");
        const QString other = QStringLiteral("postgresql://aula1,aula3/tamsel");
        QVERIFY(ServerLearnerStore::journalFor(one, QStringLiteral("A")) != ServerLearnerStore::journalFor(other, QStringLiteral("A")));
        QVERIFY(ServerLearnerStore::journalFor(one, QStringLiteral("A")) != ServerLearnerStore::journalFor(one, QStringLiteral("B")));
        QCOMPARE(ServerLearnerStore::journalFor(one, QStringLiteral("A")), ServerLearnerStore::journalFor(one + QLatin1Char(' '), QStringLiteral("A")));
    }

    void aRefusedLoginIsNoUnreachableServer_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::newRow("wrong password") << R"(connection to server at "aula" (10.0.0.1), port 5432 failed: FATAL:  password authentication failed for user "ana")"
                                        << int(PgError::Refused);
        QTest::newRow("no login") << R"(connection to server on socket "/run/.s.PGSQL.5432" failed: FATAL:  role "ana" is not permitted to log in)"
                                  << int(PgError::Refused);
        QTest::newRow("no password given") << "connection to server at \"aula\" failed: fe_sendauth: no password supplied" << int(PgError::Refused);
        QTest::newRow("no server") << R"(connection to server at "aula" (10.0.0.1), port 5432 failed: Connection refused)" << int(PgError::Unreachable);
        QTest::newRow("starting") << R"(connection to server on socket "/run/.s.PGSQL.5432" failed: FATAL:  the database system is starting up)"
                                  << int(PgError::Unreachable);
        QTest::newRow("full") << "connection to server at \"aula\" failed: FATAL:  sorry, too many clients already" << int(PgError::Unreachable);
        QTest::newRow("time-out") << "connection to server at \"aula\" failed: timeout expired" << int(PgError::Unreachable);
    }
    void aRefusedLoginIsNoUnreachableServer()
    {
        QFETCH(QString, message);
        QFETCH(int, kind);
        QCOMPARE(int(PgConnection::kindOfConnectFailure(message)), kind);
    }

    void theLearnerIsTheAccountNotTheFolder()
    {
        const QByteArray user = qgetenv("USER");
        const QByteArray home = qgetenv("HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("USER", user);
            qputenv("HOME", home);
        });
        QTemporaryDir impostor;
        QVERIFY(QDir(impostor.path()).mkdir(QStringLiteral("profe")));
        qunsetenv("USER");
        qputenv("HOME", QFile::encodeName(impostor.filePath(QStringLiteral("profe"))));
        const passwd* account = getpwuid(geteuid());
        QVERIFY(account);
        QCOMPARE(LearnerStore::accountName(), QString::fromLocal8Bit(account->pw_name));
        qputenv("USER", "marta");
        QCOMPARE(LearnerStore::accountName(), QStringLiteral("marta"));
    }

    // ---- nothing journalled is lost ----

    // A look at the journal from outside while the player has it open (sqlite3, a backup):
    // the player's next write is still there after it is killed.
    void anOutsideLookLosesNoLaterWrite()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        ClassroomServer::control("stop");
        const QString journal = newJournal();
        QProcess player;
        player.start(QStringLiteral(CLASSROOM_WRITER), { QStringLiteral("--steps"), m_server->target(QStringLiteral("ana")), journal });
        QVERIFY(player.waitForStarted());
        QByteArray said;
        const auto visit = [&](const QByteArray& lesson) {
            player.write(lesson + '\n');
            QTRY_VERIFY_WITH_TIMEOUT((said += player.readAllStandardOutput()).contains("visited " + lesson + '\n'), 15000);
        };
        visit("50");
        QProcess look;
        look.start(QStringLiteral("sqlite3"), { journal, QStringLiteral("select count(*) from sqlite_master") });
        QVERIFY(look.waitForFinished(10000));
        QCOMPARE(look.exitCode(), 0);
        visit("51");
        ::kill(pid_t(player.processId()), SIGKILL);
        QVERIFY(player.waitForFinished());

        ClassroomServer::control("start");
        auto ana = storeOf(QStringLiteral("ana"), journal);
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 20000);
        QCOMPARE(lessons(QStringLiteral("alumno = 'ana'")), QStringLiteral("50,51"));
    }

    // A server error that is no refusal keeps the write, which goes once the server can take it.
    void aServerFailureKeepsTheWrite_data()
    {
        QTest::addColumn<QString>("sqlState");
        QTest::newRow("statement time-out") << "57014";
        QTest::newRow("lock time-out") << "55P03";
        QTest::newRow("deadlock") << "40P01";
        QTest::newRow("server disc full") << "53100";
        QTest::newRow("internal error") << "XX000";
        QTest::newRow("no such table") << "42P01";
        QTest::newRow("no such schema") << "3F000";
    }
    void aServerFailureKeepsTheWrite()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        QFETCH(QString, sqlState);
        auto ana = storeOf(QStringLiteral("ana"), newJournal());
        QVERIFY(ana->waitForFirstSync(10000));
        failVisits(sqlState);
        ana->markVisited(5);
        ana->saveAttempt(attemptAt(1500, 7));
        QTRY_COMPARE(m_told, QStringList { ServerLearnerStore::FailedMessage });
        QTest::qWait(1500); // tried again meanwhile
        QCOMPARE(ana->unsentCount(), 2);
        QCOMPARE(m_told.size(), 1);
        stopFailing();
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 20000);
        QCOMPARE(lessons(QStringLiteral("alumno = 'ana'")), QStringLiteral("5"));
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("alumno = 'ana'")), QStringLiteral("1"));
    }

    // The real thing: the table renamed for a while.
    void aTableAwayForAWhileLosesNothing()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        auto ana = storeOf(QStringLiteral("ana"), newJournal());
        QVERIFY(ana->waitForFirstSync(10000));
        m_server->sql(QStringLiteral("alter table tamsel.lecciones_usuario rename to lecciones_fuera"));
        ana->markVisited(8);
        QTRY_COMPARE(m_told, QStringList { ServerLearnerStore::FailedMessage });
        QTest::qWait(1000);
        m_server->sql(QStringLiteral("alter table tamsel.lecciones_fuera rename to lecciones_usuario"));
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 20000);
        QCOMPARE(lessons(QStringLiteral("alumno = 'ana'")), QStringLiteral("8"));
    }

    // A value the server refuses stays in the journal, marked, while later writes go; it goes
    // again at the next start.
    void aRefusedValueStaysForTheNextStart()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        const QString journal = newJournal();
        {
            auto ana = storeOf(QStringLiteral("ana"), journal);
            QVERIFY(ana->waitForFirstSync(10000));
            failVisits(QStringLiteral("22023"));
            ana->markVisited(3);
            ana->saveAttempt(attemptAt(1500, 4));
            QTRY_COMPARE(ana->unsentCount(), 1);
            QCOMPARE(ana->rejectedCount(), 1);
            QCOMPARE(m_told, QStringList { ServerLearnerStore::RejectedMessage });
            QVERIFY(ana->visitedLessons().contains(3));
            QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("alumno = 'ana'")), QStringLiteral("1"));
        }
        const std::vector<JournalEntry> kept = LearnerJournal(journal).pending();
        QCOMPARE(kept.size(), size_t(1));
        QCOMPARE(kept.front().lesson, qint16(3));
        QVERIFY(kept.front().rejection.contains(QStringLiteral("falla a propósito")));
        stopFailing();
        auto again = storeOf(QStringLiteral("ana"), journal);
        QTRY_COMPARE_WITH_TIMEOUT(again->unsentCount(), 0, 20000);
        QCOMPARE(lessons(QStringLiteral("alumno = 'ana'")), QStringLiteral("3"));
    }

    // A revoked login is told as a refusal, and tried again at a slowing pace.
    void aRevokedLoginIsARefusal()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        m_server->sql(QStringLiteral("alter role luis nologin"));
        const auto restore = qScopeGuard([this] { m_server->sql(QStringLiteral("alter role luis login")); });
        Trace trace;
        const QString traceFile = m_home.filePath(QStringLiteral("nologin.jsonl"));
        QVERIFY(trace.open(traceFile));
        auto luis = std::make_unique<ServerLearnerStore>(m_server->target(QStringLiteral("luis")), kCourse, newJournal(), trace,
            [this](const QString& m) { m_told << m; });
        QVERIFY(!luis->waitForFirstSync(10000));
        luis->markVisited(4);
        QTRY_COMPARE(m_told, QStringList { ServerLearnerStore::RefusedMessage });
        QTest::qWait(2 * ServerSync::RefusedRetryMs + 500);
        QFile written(traceFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const int tries = int(written.readAll().count("\"op\":\"refused\""));
        QVERIFY2(tries == 2, qPrintable(QString::number(tries))); // at once and 5 s later; the next at 15 s
        QCOMPARE(m_told.size(), 1);
        QCOMPARE(luis->unsentCount(), 1);
    }

    // A full disc at start: the course plays, the learner is told once, the writes go to the
    // server from memory, and into the journal as soon as the disc has room.
    void aFullDiscAtStartKeepsTheWritesInMemory()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        QTemporaryDir small;
        if (!mountFullDisc(small.path()))
            QSKIP("a full disc is made with a small tmpfs, which needs the right to mount");
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(small.path()).constData(), MNT_DETACH); });
        const QString journal = small.filePath(QStringLiteral("aula/diario.sqlite"));
        ClassroomServer::control("stop");
        {
            auto ana = storeOf(QStringLiteral("ana"), journal);
            QVERIFY(!ana->isJournalling());
            QCOMPARE(m_told.first(), ServerLearnerStore::JournalFullMessage);
            ana->markVisited(1);
            ana->eraseWork();
            ana->markVisited(2);
            QVERIFY(!ana->isJournalling());
            QVERIFY(QFile::remove(small.filePath(QStringLiteral("filler"))));
            ana->markVisited(3); // room again: every held write goes into the journal first
            QVERIFY(ana->isJournalling());
            QCOMPARE(ana->visitedLessons(), (QSet<qint16> { 2, 3 }));
            QCOMPARE(m_told.count(ServerLearnerStore::JournalFullMessage), 1);
        }
        const std::vector<JournalEntry> kept = LearnerJournal(journal).pending();
        QCOMPARE(kept.size(), size_t(4));
        QCOMPARE(kept[1].kind, JournalEntry::Erase);
        ClassroomServer::control("start");
        auto again = storeOf(QStringLiteral("ana"), journal);
        QTRY_COMPARE_WITH_TIMEOUT(again->unsentCount(), 0, 20000);
        QCOMPARE(lessons(QStringLiteral("alumno = 'ana'")), QStringLiteral("2,3"));
    }

    // The real player with a data folder it cannot write: the course plays, told once.
    void thePlayerPlaysWithoutItsDataFolder()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        FixtureCourse fixture(QStringLiteral(
            "insert into lecciones (N_leccion, nombre_leccion, tipo, nombre_fichero1, nombre_fichero2) values (1, 'Mapa', 1, 'mapa.bmp', 'mascara.bmp');"));
        fixture.addMinimalMap();
        fixture.writeExpertIni(QStringLiteral("[curso]\nBDW=%1\n").arg(m_server->target(QStringLiteral("ana"))));
        QVERIFY(QDir().mkpath(fixture.path(QStringLiteral("data/tamsel"))));
        QFile blocker(fixture.path(QStringLiteral("data/tamsel/aula"))); // where the journals' folder would be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        PlayerRun player(fixture, QStringLiteral("nodata.jsonl"));
        player.start();
        QVERIFY(!player.waitForEvent(QStringLiteral("screen.activate")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!player.events(QStringLiteral("learner.sync")).isEmpty()
                && player.events(QStringLiteral("learner.sync")).last().value(QStringLiteral("op")) == QLatin1String("pulled"),
            15000);
        const QList<QJsonObject> notices = player.events(QStringLiteral("notice"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().value(QStringLiteral("message")).toString(), ServerLearnerStore::JournalFullMessage);
        player.stop();
    }

    // ---- one learner, two computers; two courses ----

    void anEraseTakesOnlyOlderWork()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        const QString offline = newJournal();
        auto here = storeOf(QStringLiteral("ana"), offline);
        auto there = storeOf(QStringLiteral("ana"), newJournal());
        QVERIFY(here->waitForFirstSync(10000));
        QVERIFY(there->waitForFirstSync(10000));
        here->markVisited(1);
        here->saveAttempt(attemptAt(1500, 3));
        QTRY_COMPARE_WITH_TIMEOUT(here->unsentCount(), 0, 15000);
        here.reset();

        // Erased on a computer that is offline; later, work on another that is not.
        ClassroomServer::control("stop");
        here = storeOf(QStringLiteral("ana"), offline);
        here->eraseWork();
        here.reset();
        const QString keptCopy = offline + QStringLiteral(".copia"); // the erase, as a journal may keep it
        QVERIFY(QFile::copy(offline, keptCopy));
        ClassroomServer::control("start");
        QTest::qWait(50);
        there->markVisited(1); // the lesson again, after the erase
        there->markVisited(2);
        there->saveAttempt(attemptAt(1600, 9));
        QTRY_COMPARE_WITH_TIMEOUT(there->unsentCount(), 0, 20000);

        // The erase arrives last and takes only what came before it.
        here = storeOf(QStringLiteral("ana"), offline);
        QTRY_COMPARE_WITH_TIMEOUT(here->unsentCount(), 0, 20000);
        QCOMPARE(lessons(QStringLiteral("alumno = 'ana'")), QStringLiteral("1,2"));
        QCOMPARE(m_server->sql(QStringLiteral("select string_agg(leccion::text, ',') from tamsel.intentos_test where alumno = 'ana'")),
            QStringLiteral("1600"));
        QTRY_COMPARE_WITH_TIMEOUT(here->visitedLessons(), (QSet<qint16> { 1, 2 }), 10000);

        // The same erase sent again later (left in a journal whose removal failed): nothing changes.
        QCOMPARE(LearnerJournal(keptCopy).pending().size(), size_t(1));
        auto resent = storeOf(QStringLiteral("ana"), keptCopy);
        QTRY_COMPARE_WITH_TIMEOUT(resent->unsentCount(), 0, 20000);
        QCOMPARE(lessons(QStringLiteral("alumno = 'ana'")), QStringLiteral("1,2"));
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("alumno = 'ana'")), QStringLiteral("1"));
    }

    void aVisitAfterAnEraseElsewhereIsSent()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        auto here = storeOf(QStringLiteral("ana"), newJournal());
        auto there = storeOf(QStringLiteral("ana"), newJournal());
        QVERIFY(here->waitForFirstSync(10000));
        QVERIFY(there->waitForFirstSync(10000));
        QCOMPARE(here->markVisited(6), false);
        QTRY_COMPARE_WITH_TIMEOUT(here->unsentCount(), 0, 15000);
        there->eraseWork();
        QTRY_COMPARE_WITH_TIMEOUT(there->unsentCount(), 0, 15000);
        QCOMPARE(lessons(QStringLiteral("alumno = 'ana'")), QString());
        QCOMPARE(here->markVisited(6), true); // this computer has not heard of the erase
        QTRY_COMPARE_WITH_TIMEOUT(lessons(QStringLiteral("alumno = 'ana'")), QStringLiteral("6"), 15000);
    }

    void coursesOnOneServerKeepApart()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        const QString target = m_server->target(QStringLiteral("ana"));
        auto first = storeOf(QStringLiteral("ana"), newJournal(), QStringLiteral("INGLÉS 1"));
        auto second = storeOf(QStringLiteral("ana"), newJournal(), QStringLiteral("INGLÉS 2"));
        QVERIFY(first->waitForFirstSync(10000));
        QVERIFY(second->waitForFirstSync(10000));
        first->markVisited(10);
        first->saveAttempt(attemptAt(1500, 5));
        second->markVisited(10);
        second->markVisited(11);
        second->saveAttempt(attemptAt(1500, 8));
        QTRY_COMPARE_WITH_TIMEOUT(first->unsentCount() + second->unsentCount(), 0, 15000);
        first->eraseWork();
        QTRY_COMPARE_WITH_TIMEOUT(first->unsentCount(), 0, 15000);
        QCOMPARE(lessons(QStringLiteral("curso = 'INGLÉS 1'")), QString());
        QCOMPARE(lessons(QStringLiteral("curso = 'INGLÉS 2'")), QStringLiteral("10,11"));
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("curso = 'INGLÉS 2'")), QStringLiteral("1"));
        first.reset();
        second.reset();
        auto again = storeOf(QStringLiteral("ana"), newJournal(), QStringLiteral("INGLÉS 2"));
        QVERIFY(again->waitForFirstSync(10000));
        QCOMPARE(again->visitedLessons(), (QSet<qint16> { 10, 11 }));
        QCOMPARE(again->bestPercent(1500), std::optional<qint32>(80));
    }

    // ---- leaving ----

    // The store's end does not wait for a server call in flight.
    void leavingDoesNotWaitForTheServer()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        const pid_t server = postmaster();
        QVERIFY(server > 0);
        QVERIFY(::kill(server, SIGSTOP) == 0); // accepts connections, answers nothing
        const QString journal = newJournal();
        auto ana = storeOf(QStringLiteral("ana"), journal);
        ana->markVisited(9);
        QTest::qWait(200); // the sync is in its connection now
        QElapsedTimer leaving;
        leaving.start();
        ana.reset();
        QVERIFY2(leaving.elapsed() < ServerLearnerStore::BusyStopWaitMs + 300, qPrintable(QString::number(leaving.elapsed())));
        QCOMPARE(LearnerJournal(journal).pending().size(), size_t(1));
        ::kill(server, SIGCONT);
        // The sync left behind sends nothing more once its call returns: the journal keeps it.
        QTest::qWait(ServerSync::ConnectTimeoutSeconds * 1000);
        QCOMPARE(LearnerJournal(journal).pending().size(), size_t(1));
    }

    // The real player: "Salir" ends the program within 2 s, whatever the server does.
    void thePlayerLeavesAtOnce_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("a table locked by another session") << true;
        QTest::newRow("a server that answers nothing") << false;
    }
    void thePlayerLeavesAtOnce()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server: run under xvfb-run (ctest does)");
        QFETCH(bool, locked);
        FixtureCourse fixture(QStringLiteral(
            "insert into lecciones (N_leccion, nombre_leccion, tipo, nombre_fichero1, nombre_fichero2) values (1, 'Mapa', 1, 'mapa.bmp', 'mascara.bmp');"
            "insert into pantalla (codigo, objeto, identificativo, X, Y, bitmapactivable, accion, bitmapgrande) values"
            "  (1, 0, 0, 0, 0, null, 0, null), (1, 5, 0, 10, 420, 'b.bmp', 2, null), (1, 5, 0, 310, 420, 'b.bmp', 55, 'grande.bmp');"));
        fixture.addMinimalMap();
        fixture.addPicture(QStringLiteral("b.bmp"), QSize(50, 40), Qt::yellow);
        fixture.addPicture(QStringLiteral("grande.bmp"), QSize(640, 480), Qt::darkMagenta);
        fixture.writeExpertIni(QStringLiteral("[curso]\nBDW=%1\n").arg(m_server->target(QStringLiteral("ana"))));
        QProcess holder;
        const pid_t server = postmaster();
        if (locked) {
            holder.start(QStringLiteral("psql"), { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), m_server->database(), QStringLiteral("-c"),
                                                     QStringLiteral("begin; lock table tamsel.lecciones_usuario in access exclusive mode; select pg_sleep(60)") });
            QTRY_COMPARE_WITH_TIMEOUT(m_server->sql(QStringLiteral("select count(*) from pg_locks where relation = 'tamsel.lecciones_usuario'::regclass "
                                                                   "and mode = 'AccessExclusiveLock' and granted")),
                QStringLiteral("1"), 10000);
        } else {
            QVERIFY(::kill(server, SIGSTOP) == 0);
        }
        const auto release = qScopeGuard([&] {
            holder.kill();
            holder.waitForFinished();
            ::kill(server, SIGCONT);
        });
        PlayerRun player(fixture, QStringLiteral("leave.jsonl"));
        const PointerEvents::StageOnDisplay stage = player.startOnDisplay();
        QVERIFY(stage.isValid());
        // The learner is told the server is of no use now, and goes on.
        QVERIFY(!player.waitForEvent(QStringLiteral("notice"), 10000).isEmpty());
        QTest::qWait(300);
        QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Return") });
        QTest::qWait(300);
        PointerEvents::pointAt(stage, 30, 435);
        PointerEvents::clickAt(stage, 30, 435);
        QTRY_VERIFY_WITH_TIMEOUT(!player.events(QStringLiteral("quit")).isEmpty(), 15000);
        QElapsedTimer leaving;
        leaving.start();
        QCOMPARE(player.waitForExit(2000), 0);
        qInfo("ended %lld ms after its quit", leaving.elapsed());
    }
};

QTEST_GUILESS_MAIN(ClassroomRecordsTest)
#include "tst_classroomrecords.moc"
