// The race window's database notice while laps wait: its tooltip gives the reason, a full disk with its folder or
// another program's lock.

#include "LiveTestSupport.h"
#include "DatabaseLocks.h"
#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "ProgramFolder.h"
#include "ProgramTestSupport.h"
#include "ProgramaKolvar.h"
#include "SqlQuery.h"
#include "SqlWriteQueue.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uDBPiloto.h"
#include "uFrmInfo.h"
#include "uFrmMain.h"
#include "uKolvar.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>

using namespace timing;

TEST(DatabaseStatus, TheNoticeSaysWhyTheLapsWait)
{
    MultiInstancia = false;
    livetest::RuntimeFolder runtime;
    livetest::ProgramFolder carpeta;
    const auto cerrar = qScopeGuard([] {
        delete FrmMain;
        delete FrmInfo;
        Ajustes = TAjustes();
    });
    ProgramaKolvar programa({}, livetest::OpcionesRapidas(carpeta.dir.path(), carpeta.shipped));
    ASSERT_TRUE(programa.Arrancar());
    ASSERT_NE(FrmPilotos, nullptr);
    const QSqlDatabase db = FrmPilotos->DB();
    const QString ruta = FrmPilotos->BaseDatos().RutaBaseDatos();
    platform::SqlWriteQueue &escrituras = FrmPilotos->BaseDatos().Escrituras();
    EXPECT_TRUE(FrmMain->LabelBaseDatos->isHidden());

    struct Case {
        const char *what;
        bool discoLleno;  // else another program holds the lock
        QString tooltip;
    };
    const Case cases[] = {
        {"a full disk", true,
         QStringLiteral("El disco de %1 está lleno. Las vueltas se guardan en orden en cuanto haya sitio; no se pierde "
                        "ninguna.")
             .arg(QDir::toNativeSeparators(QFileInfo(ruta).absolutePath()))},
        {"another program's lock", false,
         QStringLiteral("Otro programa bloquea la base de datos. Las vueltas se guardan en orden en cuanto la libere; "
                        "no se pierde ninguna.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LockHolder holder;
        if (c.discoLleno) {
            // The database may not grow beyond a row that takes room (the queue's own connection is limited, through
            // the queue): a lap that needs a page more meets SQLite's "database or disk is full".
            platform::SqlExec(db, QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta, tiempo_total) "
                                                 "VALUES (991, 1, 1, zeroblob(400000))"));
            escrituras.Write(QStringLiteral("PRAGMA max_page_count = %1")
                                 .arg(platform::SqlInteger(db, QStringLiteral("PRAGMA page_count"))),
                             {});
            ASSERT_TRUE(escrituras.Flush());
        } else {
            ASSERT_TRUE(holder.Hold(ruta, QStringLiteral("VUELTA")));
        }
        escrituras.Write(QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta, tiempo_total) VALUES "
                                        "(990, 1, 1, zeroblob(200000))"),
                         {});
        EXPECT_GE(escrituras.Pending(), 1) << "handed over to the writes' thread, not stored";
        // The thread tried it and keeps it waiting.
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] { return !FrmMain->LabelBaseDatos->isHidden() && escrituras.Pending() == 1; }, 10000))
            << escrituras.Pending();
        EXPECT_EQ(FrmMain->LabelBaseDatos->toolTip(), c.tooltip);

        // Room again, or the lock freed: the lap is stored and the notice goes.
        if (c.discoLleno)
            platform::SqlExec(db, QStringLiteral("DELETE FROM VUELTA WHERE carrera_id = 991"));
        holder.Release();
        EXPECT_TRUE(escrituras.Flush());
        if (c.discoLleno)
            escrituras.Write(QStringLiteral("PRAGMA max_page_count = 1073741823"), {});
        EXPECT_TRUE(FrmMain->LabelBaseDatos->isHidden());
        EXPECT_EQ(platform::SqlInteger(db, QStringLiteral("SELECT count(*) FROM VUELTA WHERE carrera_id = 990")), 1);
        platform::SqlExec(db, QStringLiteral("DELETE FROM VUELTA WHERE carrera_id = 990"));
    }
}
