// The learners' records on a classroom server: the set-up's roles and row-level security,
// the classroom store against a real PostgreSQL server (the private cluster of
// tests/with-postgres.sh), and what happens when the server goes away, the player is
// killed, the server refuses the writes or the journal's disc is full.
#include "ClassroomLoad.h"
#include "ClassroomFixture.h"
#include "CourseError.h"
#include "Database.h"
#include "FirstRun.h"
#include "FixtureCourse.h"
#include "ModuleState.h"
#include "StartUp.h"
#include "LearnerJournal.h"
#include "PgConnection.h"
#include "ServerLearnerStore.h"
#include "ServerSync.h"
#include "Trace.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/mount.h>
#include <thread>

class ClassroomTest : public ClassroomFixture {
    Q_OBJECT

private:
    /// Expects SQL run as USER to fail with SQLSTATE.
    void expectRefused(PgConnection& as, const QString& sql, const QVariantList& values, const QString& sqlState)
    {
        try {
            as.exec(sql, values);
            QFAIL(qPrintable(QStringLiteral("not refused: ") + sql));
        } catch (const PgError& error) {
            QVERIFY2(error.sqlState() == sqlState, qPrintable(error.sqlState() + QLatin1Char(' ') + error.message()));
        }
    }

private Q_SLOTS:
    void initTestCase() { openTraceWhenAsked(); }
    void init()
    {
        if (!ClassroomServer::isAvailable())
            QSKIP("needs the private PostgreSQL cluster of tests/with-postgres.sh");
        setUpServer(QStringLiteral("tamsel_aula"));
        m_server->addLogin(QStringLiteral("profe"), ClassroomServer::Teacher);
    }
    void cleanup() { tearDownServer(); }

    // ---- start-up ----

    void startUpChoosesTheServerByBdw()
    {
        FixtureCourse course(QStringLiteral("insert into lecciones (N_leccion, tipo) values (1, 1);"));
        course.useHere();
        const QString traceFile = m_home.filePath(QStringLiteral("startup.trace"));
        Trace trace;
        QVERIFY(trace.open(traceFile));
        ModuleState state;
        StartUp startUp(state, trace, course.folder());
        startUp.ResolveProgramFolder();
        startUp.ReadInstallSettings();
        course.writeExpertIni(QStringLiteral("[curso]\nBDW=%1\n").arg(m_server->target(QStringLiteral("ana"))));
        startUp.OpenUserDatabase();
        auto* store = dynamic_cast<ServerLearnerStore*>(state.Learner.get());
        QVERIFY(store);
        QVERIFY(!state.UserDb);
        QTRY_COMPARE(learnerStore(state).learner(), QStringLiteral("ana")); // once the server has answered
        learnerStore(state).markVisited(3);
        QTRY_COMPARE_WITH_TIMEOUT(store->unsentCount(), 0, 15000);
        QCOMPARE(count(QStringLiteral("lecciones_usuario"), QStringLiteral("alumno = 'ana' and leccion = 3")), QStringLiteral("1"));
        // The learner's recordings live in the course's own folder, never shared with another course.
        QCOMPARE(state.UserFolder, FirstRun(state.Folder).learnerFolder());
        FixtureCourse otherCourse(QStringLiteral("insert into lecciones (N_leccion, tipo) values (1, 1);"));
        QVERIFY(FirstRun(CourseFolder(otherCourse.folder())).learnerFolder() != state.UserFolder);
        // The journal lives in the learner's data folder.
        QVERIFY(QFileInfo::exists(ServerLearnerStore::journalFor(m_server->target(QStringLiteral("ana")), kCourse)));
        QVERIFY(ServerLearnerStore::journalFor(m_server->target(QStringLiteral("ana")), kCourse).startsWith(course.path(QStringLiteral("data/tamsel/"))));

        // A password in expert.ini is refused, and shown nowhere.
        ModuleState other;
        StartUp again(other, trace, course.folder());
        again.ResolveProgramFolder();
        again.ReadInstallSettings();
        course.writeExpertIni(QStringLiteral("[curso]\nBDW=postgresql://ana:secreto@localhost/tamsel\n"));
        try {
            again.OpenUserDatabase();
            QFAIL("a password in expert.ini was taken");
        } catch (const CourseError& error) {
            QVERIFY2(error.message().contains(QStringLiteral(".pgpass")) && !error.message().contains(QStringLiteral("secreto")), qPrintable(error.message()));
        }
        QFile written(traceFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray lines = written.readAll();
        QVERIFY(lines.contains("\"server\""));
        QVERIFY(!lines.contains("secreto"));
    }

    // The real player: its first screen with the records on the server, and with the
    // server away (the course plays, the learner is told once).
    void thePlayerPlaysWithTheServerOrWithout()
    {
        FixtureCourse course(QStringLiteral(
            "insert into lecciones (N_leccion, nombre_leccion, tipo, nombre_fichero1, nombre_fichero2) values (1, 'Mapa', 1, 'mapa.bmp', 'mascara.bmp');"));
        course.addMinimalMap();
        course.writeExpertIni(QStringLiteral("[curso]\nBDW=%1\n").arg(m_server->target(QStringLiteral("ana"))));
        {
            PlayerRun player(course, QStringLiteral("online.jsonl"));
            player.start();
            QVERIFY(!player.waitForEvent(QStringLiteral("screen.activate")).isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(!player.events(QStringLiteral("learner.sync")).isEmpty()
                    && player.events(QStringLiteral("learner.sync")).last().value(QStringLiteral("op")) == QLatin1String("pulled"),
                15000);
            const QJsonObject opened = player.events(QStringLiteral("db.open")).last();
            QVERIFY(opened.contains(QStringLiteral("server")));
            QVERIFY(player.events(QStringLiteral("notice")).isEmpty());
        }
        ClassroomServer::control("stop");
        PlayerRun player(course, QStringLiteral("offline.jsonl"));
        player.start();
        QVERIFY(!player.waitForEvent(QStringLiteral("screen.activate")).isEmpty());
        QVERIFY(!player.waitForEvent(QStringLiteral("notice")).isEmpty());
        QCOMPARE(player.events(QStringLiteral("notice")).first().value(QStringLiteral("message")).toString(), ServerLearnerStore::UnreachableMessage);
        QTest::qWait(4 * ServerSync::RetryMs);
        QCOMPARE(player.events(QStringLiteral("notice")).size(), 1);
        ClassroomServer::control("start");
    }

    // ---- the set-up on the server ----

    void aLearnerReachesOnlyHisOwnRows()
    {
        {
            PgConnection ana(m_server->target(QStringLiteral("ana")), 5);
            ana.exec(QStringLiteral("insert into tamsel.lecciones_usuario (curso, leccion) values ('CURSO', 7)"));
            ana.exec(QStringLiteral("insert into tamsel.intentos_test (curso, id, leccion, fecha, puntos, maximo, porcentaje, respuestas) "
                                    "values ('CURSO', $1::uuid, 1500, now(), 8, 10, 80, '1,2')"),
                { TestAttempt::newId() });
        }
        PgConnection luis(m_server->target(QStringLiteral("luis")), 5);
        QCOMPARE(luis.exec(QStringLiteral("select * from tamsel.lecciones_usuario")).rows.size(), size_t(0));
        QCOMPARE(luis.exec(QStringLiteral("select * from tamsel.intentos_test")).rows.size(), size_t(0));
        // Deleting another's rows finds none; changing or writing them is refused.
        QCOMPARE(luis.exec(QStringLiteral("delete from tamsel.lecciones_usuario where alumno = 'ana'")).affected, 0);
        QCOMPARE(luis.exec(QStringLiteral("delete from tamsel.intentos_test")).affected, 0);
        expectRefused(luis, QStringLiteral("update tamsel.intentos_test set puntos = 10"), {}, QStringLiteral("42501"));
        expectRefused(luis, QStringLiteral("insert into tamsel.lecciones_usuario (curso, alumno, leccion) values ('CURSO', $1, 8)"), { QStringLiteral("ana") },
            QStringLiteral("42501"));
        QCOMPARE(count(QStringLiteral("lecciones_usuario"), QStringLiteral("alumno = 'ana'")), QStringLiteral("1"));
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("alumno = 'ana' and puntos = 8")), QStringLiteral("1"));

        // The teacher reads everyone's and writes nothing.
        luis.exec(QStringLiteral("insert into tamsel.lecciones_usuario (curso, leccion) values ('CURSO', 9)"));
        PgConnection profe(m_server->target(QStringLiteral("profe")), 5);
        QCOMPARE(profe.exec(QStringLiteral("select alumno from tamsel.lecciones_usuario order by alumno")).rows.size(), size_t(2));
        expectRefused(profe, QStringLiteral("insert into tamsel.lecciones_usuario (curso, leccion) values ('CURSO', 1)"), {}, QStringLiteral("42501"));
        expectRefused(profe, QStringLiteral("delete from tamsel.lecciones_usuario"), {}, QStringLiteral("42501"));
        // Someone who is neither reaches nothing.
        m_server->sql(QStringLiteral("do $$ begin if not exists (select from pg_roles where rolname = 'fuera') then create role fuera login; end if; end $$"));
        PgConnection fuera(m_server->target(QStringLiteral("fuera")), 5);
        expectRefused(fuera, QStringLiteral("select * from tamsel.lecciones_usuario"), {}, QStringLiteral("42501"));
    }

    void sqlTextStaysAValue()
    {
        // A login whose name is SQL: the server decides whose rows are whose, and the
        // name is a value wherever it goes.
        const QString nasty = QStringLiteral("o'neil\"); delete from tamsel.lecciones_usuario; --");
        m_server->addLogin(nasty);
        m_server->sql(QStringLiteral("insert into tamsel.lecciones_usuario (curso, alumno, leccion) values ('CURSO', 'luis', 3)"));
        auto store = storeOf(nasty);
        QVERIFY(store->waitForFirstSync(10000));
        QCOMPARE(store->learner(), nasty);
        store->markVisited(12);
        store->saveAttempt(attemptAt(1500, 5, 10));
        QTRY_COMPARE_WITH_TIMEOUT(store->unsentCount(), 0, 15000);
        QCOMPARE(m_server->sql(QStringLiteral("select alumno || '|' || leccion from tamsel.lecciones_usuario order by leccion")),
            QStringLiteral("luis|3\n") + nasty + QStringLiteral("|12"));
        QCOMPARE(m_server->sql(QStringLiteral("select alumno from tamsel.intentos_test")), nasty);
        // A value that reads as SQL comes back as the text it is.
        PgConnection ana(m_server->target(QStringLiteral("ana")), 5);
        const QString text = QStringLiteral("'); drop table tamsel.intentos_test; --");
        QCOMPARE(ana.exec(QStringLiteral("select $1::text"), { text }).rows.at(0).at(0).toString(), text);
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("true")), QStringLiteral("1"));
    }

    void aPasswordNeverShows()
    {
        QCOMPARE(PgConnection::redacted(QStringLiteral("postgresql://ana:secreto@aula/tamsel")), QStringLiteral("postgresql://ana:xxxxx@aula/tamsel"));
        QCOMPARE(PgConnection::redacted(QStringLiteral("postgresql://aula/tamsel?user=ana&password=secreto")),
            QStringLiteral("postgresql://aula/tamsel?user=ana&password=xxxxx"));
        QCOMPARE(PgConnection::redacted(QStringLiteral("host=aula password='se cr\\'eto' user=ana")), QStringLiteral("host=aula password=xxxxx user=ana"));
        QVERIFY(PgConnection::hasPassword(QStringLiteral("service=aula password=x")));
        QVERIFY(!PgConnection::hasPassword(QStringLiteral("service=aula")));
        QVERIFY(!PgConnection::hasPassword(QStringLiteral("postgresql://ana@aula/tamsel")));
        QVERIFY(PgConnection::isServerTarget(QStringLiteral("service=aula")));
        QVERIFY(PgConnection::isServerTarget(QStringLiteral("postgresql://aula/tamsel")));
        QVERIFY(!PgConnection::isServerTarget(QStringLiteral("C:\\curso\\usrcurso.mdb")));
        QVERIFY(!PgConnection::isServerTarget(QStringLiteral("/home/ana/usrcurso.mdb")));
        // A wrong password in an error message is not repeated either.
        try {
            PgConnection(QStringLiteral("host=/nonexistent-folder password=secreto dbname=x"), 2);
            QFAIL("connected to nothing");
        } catch (const PgError& error) {
            QVERIFY2(!error.message().contains(QStringLiteral("secreto")), qPrintable(error.message()));
            QCOMPARE(error.kind(), PgError::Unreachable);
        }
    }

    // ---- the store against the server ----

    void visitsAndAttemptsGoToTheServer()
    {
        auto ana = storeOf(QStringLiteral("ana"));
        QVERIFY(ana->waitForFirstSync(10000));
        QCOMPARE(ana->learner(), QStringLiteral("ana"));
        QCOMPARE(ana->markVisited(7), false);
        QCOMPARE(ana->markVisited(7), true);
        QCOMPARE(ana->markVisited(12), false);
        const TestAttempt best = attemptAt(1500, 9, 10);
        ana->saveAttempt(attemptAt(1500, 3, 10));
        ana->saveAttempt(best);
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 15000);
        QCOMPARE(count(QStringLiteral("lecciones_usuario"), QStringLiteral("alumno = 'ana'")), QStringLiteral("2"));
        QCOMPARE(m_server->sql(QStringLiteral("select leccion || ' ' || puntos || '/' || maximo || ' ' || porcentaje || ' ' || respuestas from tamsel.intentos_test "
                                              "where id = '%1'").arg(best.id)),
            QStringLiteral("1500 9/10 90 1,2,0,4"));
        ana.reset();

        // Another computer (a journal of its own) finds the records on the server.
        auto elsewhere = storeOf(QStringLiteral("ana"));
        QVERIFY(elsewhere->waitForFirstSync(10000));
        QCOMPARE(elsewhere->visitedLessons(), (QSet<qint16> { 7, 12 }));
        QCOMPARE(elsewhere->attempts(1500).size(), size_t(2));
        QCOMPARE(elsewhere->attempts(1500).front().lesson, qint16(1500));
        QCOMPARE(elsewhere->bestPercent(1500), std::optional<qint32>(90));
        QCOMPARE(elsewhere->markVisited(12), true);
        // And Luis has nothing of hers.
        auto luis = storeOf(QStringLiteral("luis"));
        QVERIFY(luis->waitForFirstSync(10000));
        QVERIFY(luis->visitedLessons().isEmpty());
        QVERIFY(luis->attempts(1500).empty());
    }

    void recordsMadeElsewhereComeInOnReconnection()
    {
        auto ana = storeOf(QStringLiteral("ana"));
        QVERIFY(ana->waitForFirstSync(10000));
        int changes = 0;
        ana->setChangeListener([&changes] { ++changes; });
        // Another computer of hers writes while this one is connected; the next connection reads it.
        m_server->sql(QStringLiteral("insert into tamsel.lecciones_usuario (curso, alumno, leccion) values ('CURSO', 'ana', 77)"));
        ClassroomServer::control("stop");
        ana->markVisited(78);
        ClassroomServer::control("start");
        QTRY_COMPARE_WITH_TIMEOUT(changes, 1, 20000);
        QCOMPARE(ana->visitedLessons(), (QSet<qint16> { 77, 78 }));
        QCOMPARE(ana->unsentCount(), 0);
    }

    void eraseTakesOnlyThatLearnersRows()
    {
        auto ana = storeOf(QStringLiteral("ana"));
        auto luis = storeOf(QStringLiteral("luis"));
        QVERIFY(ana->waitForFirstSync(10000));
        QVERIFY(luis->waitForFirstSync(10000));
        ana->markVisited(7);
        ana->saveAttempt(attemptAt(1500, 5, 10));
        luis->markVisited(7);
        luis->markVisited(8);
        luis->saveAttempt(attemptAt(1500, 6, 10));
        ana->eraseWork();
        QVERIFY(ana->visitedLessons().isEmpty()); // at once, before the server has it
        QVERIFY(ana->attempts(1500).empty());
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount() + luis->unsentCount(), 0, 15000);
        QCOMPARE(count(QStringLiteral("lecciones_usuario"), QStringLiteral("alumno = 'ana'")), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("alumno = 'ana'")), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("lecciones_usuario"), QStringLiteral("alumno = 'luis'")), QStringLiteral("2"));
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("alumno = 'luis'")), QStringLiteral("1"));
        // A visit after the erase is written again.
        QCOMPARE(ana->markVisited(7), false);
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("lecciones_usuario"), QStringLiteral("alumno = 'ana'")), QStringLiteral("1"), 15000);
    }

    void aWriteWaitsForTheJournalsOtherHandle()
    {
        // The sync's own handle on a new journal holds its lock a moment: the screens'
        // write waits for it, and neither falls back to memory nor says the disc is full.
        auto ana = storeOf(QStringLiteral("ana"));
        QVERIFY(ana->waitForFirstSync(10000));
        auto other = Database::open(lastJournal(), ShareMode::Shared, AccessMode::ReadWrite, {});
        other->execute(QStringLiteral("begin immediate"));
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other->execute(QStringLiteral("commit"));
        });
        ana->saveAttempt(attemptAt(1500, 5, 10));
        release.join();
        ana->eraseWork();
        QVERIFY2(m_told.isEmpty(), qPrintable(m_told.join(QLatin1Char('\n'))));
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 15000);
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("alumno = 'ana'")), QStringLiteral("0"));
        QCOMPARE(LearnerJournal(lastJournal()).pending().size(), size_t(0));
    }

    // ---- many learners at once ----

    void sixtyLearnersAtOnceLoseAndDuplicateNothing()
    {
        // The benchmark (bench/bench_classroom) runs the full minute; here a few seconds.
        const int seconds = qEnvironmentVariableIntValue("TAMSEL_LOAD_SECONDS") > 0 ? qEnvironmentVariableIntValue("TAMSEL_LOAD_SECONDS") : 3;
        const int learners = qEnvironmentVariableIntValue("TAMSEL_LOAD_LEARNERS") > 0 ? qEnvironmentVariableIntValue("TAMSEL_LOAD_LEARNERS") : 60;
        const ClassroomLoad load = ClassroomLoad::run(*m_server, QStringLiteral(CLASSROOM_WRITER), learners, seconds, m_home.path());
        QVERIFY2(load.error.isEmpty(), qPrintable(load.error));
        QVERIFY(load.writes >= load.learners * seconds * 5); // each made about twelve a second
        QCOMPARE(load.lost, 0);
        QCOMPARE(load.duplicated, 0);
        qInfo("%d learners, %d writes: the call median %.1f ms, worst %.1f ms; the server's part median %.1f ms, worst %.1f ms; "
              "from the call to the confirmation median %.1f ms, worst %.1f ms",
            load.learners, load.writes, load.callMedianMs, load.callWorstMs, load.serverMedianMs, load.serverWorstMs, load.medianMs, load.worstMs);
    }

    // ---- when the server is not there ----

    void unreachableAtStartThenBack()
    {
        ClassroomServer::control("stop");
        auto ana = storeOf(QStringLiteral("ana"));
        QVERIFY(!ana->waitForFirstSync(10000));
        ana->markVisited(21);
        ana->saveAttempt(attemptAt(1500, 7, 10));
        QVERIFY(ana->visitedLessons().contains(21)); // the course goes on from the journal
        QCOMPARE(ana->unsentCount(), 2);
        QTRY_COMPARE(m_told.size(), 1);
        QCOMPARE(m_told.first(), ServerLearnerStore::UnreachableMessage);
        // The journal alone keeps the work now: each write is on the disc when it returns.
        QCOMPARE(ana->journalCommits(), LearnerJournal::Commits::Synced);
        QTest::qWait(3 * ServerSync::RetryMs); // tries again meanwhile, says nothing more
        QCOMPARE(m_told.size(), 1);
        ClassroomServer::control("start");
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 20000);
        QVERIFY(ana->isConnected());
        QCOMPARE(ana->journalCommits(), LearnerJournal::Commits::AfterACrash); // the server has them within milliseconds
        QCOMPARE(count(QStringLiteral("lecciones_usuario"), QStringLiteral("alumno = 'ana' and leccion = 21")), QStringLiteral("1"));
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("alumno = 'ana'")), QStringLiteral("1"));

        // Away again mid-run (stopped, then killed), and back: each write arrives once.
        ClassroomServer::control("stop");
        ana->markVisited(22);
        ana->markVisited(21); // known, and sent again: it dates the lesson
        const TestAttempt attempt = attemptAt(1500, 10, 10);
        ana->saveAttempt(attempt);
        QCOMPARE(ana->unsentCount(), 3);
        ClassroomServer::control("start");
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 20000);
        ana->markVisited(23);
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 20000);
        ClassroomServer::control("kill");
        ana->markVisited(24);
        ClassroomServer::control("start");
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 20000);
        QCOMPARE(m_server->sql(QStringLiteral("select string_agg(leccion::text, ',' order by leccion) from tamsel.lecciones_usuario where alumno = 'ana'")),
            QStringLiteral("21,22,23,24"));
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("alumno = 'ana'")), QStringLiteral("2"));
        QCOMPARE(m_told.size(), 1);
    }

    void aKilledPlayerLosesNoJournalledWrite()
    {
        ClassroomServer::control("stop");
        const QString journal = m_home.filePath(QStringLiteral("killed.sqlite"));
        QProcess player;
        player.start(QStringLiteral(CLASSROOM_WRITER), { m_server->target(QStringLiteral("ana")), journal, QStringLiteral("100"), QStringLiteral("400") });
        QVERIFY(player.waitForStarted());
        // Killed while it writes, at whatever visit it has reached.
        QByteArray said;
        const auto reached = [&](const QByteArray& what) {
            said += player.readAllStandardOutput();
            return said.contains(what);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(reached("visited 150\n"), player.readAllStandardError().constData(), 20000);
        ::kill(pid_t(player.processId()), SIGKILL);
        QVERIFY(player.waitForFinished());
        said += player.readAllStandardOutput();
        int lastReported = 0;
        for (const QByteArray& line : said.split('\n'))
            if (line.startsWith("visited "))
                lastReported = line.mid(8).toInt();
        // Every visit reported as written is in the journal, intact.
        const std::vector<JournalEntry> pending = LearnerJournal(journal).pending();
        QVERIFY(!pending.empty());
        QVERIFY2(pending.back().lesson >= lastReported, qPrintable(QStringLiteral("%1 < %2").arg(pending.back().lesson).arg(lastReported)));
        for (size_t i = 0; i < pending.size(); ++i)
            QCOMPARE(int(pending[i].lesson), 100 + int(i));

        ClassroomServer::control("start");
        auto ana = storeOf(QStringLiteral("ana"), journal);
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 20000);
        QCOMPARE(count(QStringLiteral("lecciones_usuario"), QStringLiteral("alumno = 'ana'")), QString::number(pending.size()));
        QCOMPARE(m_server->sql(QStringLiteral("select count(distinct leccion) from tamsel.lecciones_usuario where leccion >= 100")), QString::number(pending.size()));
    }

    void aRevokedRoleOrAReadOnlyServerIsToldOnce()
    {
        auto luis = storeOf(QStringLiteral("luis"));
        QVERIFY(luis->waitForFirstSync(10000));
        m_server->sql(QStringLiteral("revoke tamsel_alumno from luis"));
        QCOMPARE(luis->markVisited(5), false); // the course plays on
        QTRY_COMPARE(m_told.size(), 1);
        QCOMPARE(m_told.first(), ServerLearnerStore::RefusedMessage);
        luis->markVisited(6);
        QVERIFY(luis->visitedLessons().contains(6));
        QCOMPARE(luis->unsentCount(), 2);
        m_server->sql(QStringLiteral("grant tamsel_alumno to luis"));
        QTRY_COMPARE_WITH_TIMEOUT(luis->unsentCount(), 0, 20000);
        QCOMPARE(count(QStringLiteral("lecciones_usuario"), QStringLiteral("alumno = 'luis'")), QStringLiteral("2"));

        // A journal of Luis's is never sent under another login.
        const QString lent = m_home.filePath(QStringLiteral("luis.sqlite"));
        {
            ClassroomServer::control("stop");
            auto offline = storeOf(QStringLiteral("luis"), lent);
            offline->markVisited(40);
            ClassroomServer::control("start");
            QTRY_COMPARE_WITH_TIMEOUT(offline->unsentCount(), 0, 20000);
            offline->markVisited(41);
            QTRY_COMPARE_WITH_TIMEOUT(offline->unsentCount(), 0, 20000);
        }
        ClassroomServer::control("stop");
        {
            auto stillLuis = storeOf(QStringLiteral("luis"), lent);
            stillLuis->markVisited(42);
        }
        ClassroomServer::control("start");
        m_told.clear();
        {
            auto borrowed = storeOf(QStringLiteral("ana"), lent);
            QVERIFY(!borrowed->waitForFirstSync(10000));
            QTRY_COMPARE(m_told, QStringList { ServerLearnerStore::RefusedMessage });
            QCOMPARE(borrowed->unsentCount(), 1);
        }
        QCOMPARE(count(QStringLiteral("lecciones_usuario"), QStringLiteral("leccion = 42")), QStringLiteral("0"));
        m_told = { ServerLearnerStore::RefusedMessage };

        // A server that only reads (as a replica does): told once, kept for later.
        m_server->sql(QStringLiteral("alter database tamsel_aula set default_transaction_read_only = on"));
        auto ana = storeOf(QStringLiteral("ana"));
        ana->markVisited(9);
        QTest::qWait(500);
        QCOMPARE(ana->unsentCount(), 1);
        QCOMPARE(m_told.size(), 2);
        QCOMPARE(m_told.last(), ServerLearnerStore::RefusedMessage);
        m_server->sql(QStringLiteral("start transaction read write; alter database tamsel_aula reset default_transaction_read_only; commit"));
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 20000);
        QCOMPARE(m_told.size(), 2);
    }

    void aFullDiscForTheJournalIsToldOnce()
    {
        // A small file system of its own, filled up once the journal is made.
        QTemporaryDir small;
        if (::mount("tmpfs", QFile::encodeName(small.path()).constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("a full disc is made with a small tmpfs, which needs the right to mount");
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(small.path()).constData(), MNT_DETACH); });
        auto ana = storeOf(QStringLiteral("ana"), small.filePath(QStringLiteral("aula.sqlite")));
        QVERIFY(ana->waitForFirstSync(10000));
        ana->markVisited(1);
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 15000);
        {
            QFile filler(small.filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) { }
        }
        for (qint16 lesson = 2; lesson <= 30; ++lesson)
            QCOMPARE(ana->markVisited(lesson), false);
        ana->saveAttempt(attemptAt(1500, 4, 10));
        QVERIFY(ana->visitedLessons().contains(30));
        QTRY_COMPARE_WITH_TIMEOUT(ana->unsentCount(), 0, 15000);
        QCOMPARE(count(QStringLiteral("lecciones_usuario"), QStringLiteral("alumno = 'ana'")), QStringLiteral("30"));
        QCOMPARE(count(QStringLiteral("intentos_test"), QStringLiteral("alumno = 'ana'")), QStringLiteral("1"));
        QCOMPARE(m_told, QStringList { ServerLearnerStore::JournalFullMessage });
        ana.reset();
    }
};

QTEST_GUILESS_MAIN(ClassroomTest)
#include "tst_classroom.moc"
