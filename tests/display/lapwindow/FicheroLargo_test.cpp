// The lap window opening the lap file of a long race: a real file of 200 000 laps, read while the window goes on
// answering, and a reading stopped from its progress dialog.
#include "LapTexts.h"
#include "LineasVuelta.h"
#include "TextFile.h"
#include "uVistaVueltas.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace viewer {
namespace {

constexpr int Coches = 40;
constexpr int VueltasCoche = 5000;

class FicheroLargo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        // Every car once a lap, in passing order, as the timing program writes a race.
        platform::UnicodeLineWriter fichero(Ruta());
        std::vector<qint64> totales(Coches, 0);
        for (int v = 1; v <= VueltasCoche; ++v)
            for (int c = 1; c <= Coches; ++c) {
                const qint64 ms = 15000 + c * 13 + (v * 31 + c) % 700;
                totales[std::size_t(c - 1)] += ms;
                fichero.Write(LineaVuelta(c, QStringLiteral("Piloto %1").arg(c), v, Hora(totales[std::size_t(c - 1)]),
                                          Hora(ms).mid(3)));
            }
        fichero.Write(u"-1");
        fichero.Commit();
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static QString Ruta() { return dir_->filePath(QStringLiteral("carrera-larga.dat")); }

    OpcionesVistaVueltas Opciones() const
    {
        OpcionesVistaVueltas o;
        o.ficheroAjustes = dir_->filePath(QStringLiteral("miradex.ini"));
        return o;
    }

    static QTemporaryDir *dir_;
};

QTemporaryDir *FicheroLargo::dir_ = nullptr;

// The UI thread's pulse while the file opens: the longest wait between two runs of a 10 ms timer. Read at once on
// the UI thread, the file held it for seconds.
TEST_F(FicheroLargo, OpensWhileTheWindowGoesOnAnswering)
{
    TFrmListaVueltas w(Opciones());
    w.resize(1200, 800);
    w.show();
    QElapsedTimer pulso;
    qint64 ultimo = 0, hueco = 0;
    QTimer latido;
    latido.setInterval(10);
    QObject::connect(&latido, &QTimer::timeout, [&] {
        hueco = std::max(hueco, pulso.elapsed() - ultimo);
        ultimo = pulso.elapsed();
    });
    pulso.start();
    latido.start();
    w.AbrirFichero(Ruta());
    QCoreApplication::processEvents();
    hueco = std::max(hueco, pulso.elapsed() - ultimo);
    RecordProperty("ui_max_gap_ms", int(hueco));
    RecordProperty("open_ms", int(pulso.elapsed()));

    EXPECT_EQ(w.Sesion().Vueltas().Count(), Coches * VueltasCoche);
    EXPECT_EQ(w.LVCoches->topLevelItemCount(), Coches);
    EXPECT_EQ(w.Sesion().MaxVueltas(), VueltasCoche);
    EXPECT_EQ(w.Sesion().VueltasNumero(VueltasCoche).size(), std::size_t(Coches));
    EXPECT_EQ(w.Sesion().FilasRejilla(), VueltasCoche + 1);
    // Generous: a loaded machine must not fail it, a reading on the UI thread must.
    EXPECT_LT(hueco, 1500) << "the window did not answer for " << hueco << " ms";
}

// "Cancelar" stops the reading: the window is left empty and opens the next file as ever.
TEST_F(FicheroLargo, CancelStopsTheReadingAndLeavesTheWindowUsable)
{
    TFrmListaVueltas w(Opciones());
    w.show();
    bool dialogo = false;
    QTimer pulsar;
    pulsar.setInterval(5);
    QObject::connect(&pulsar, &QTimer::timeout, [&] {
        auto *progreso = w.findChild<QProgressDialog *>(QStringLiteral("ProgresoFichero"));
        if (QPushButton *cancelar = progreso ? progreso->findChild<QPushButton *>() : nullptr) {
            dialogo = true;
            EXPECT_EQ(cancelar->text(), QStringLiteral("&Cancelar"));
            cancelar->click();
            pulsar.stop();
        }
    });
    pulsar.start();
    QElapsedTimer reloj;
    reloj.start();
    w.AbrirFichero(Ruta());
    const qint64 ms = reloj.elapsed();
    EXPECT_TRUE(dialogo);
    EXPECT_EQ(w.Sesion().Vueltas().Count(), 0);
    EXPECT_EQ(w.Sesion().Coches().Count(), 0);
    EXPECT_EQ(w.LVCoches->topLevelItemCount(), 0);
    EXPECT_EQ(w.findChild<QProgressDialog *>(QStringLiteral("ProgresoFichero")), nullptr);
    RecordProperty("cancel_ms", int(ms));

    const QString corto = dir_->filePath(QStringLiteral("corta.dat"));
    platform::SaveUnicodeLines(corto, {LineaVuelta(3, QStringLiteral("Eva"), 1, Hora(9000), QStringLiteral("00:09.000")),
                                       QStringLiteral("-1")});
    w.AbrirFichero(corto);
    ASSERT_EQ(w.LVCoches->topLevelItemCount(), 1);
    EXPECT_EQ(w.LVCoches->topLevelItem(0)->text(ColN), QStringLiteral("3"));
    EXPECT_EQ(w.Sesion().Vueltas().Count(), 1);
}

// A file that does not read reports its line, as before, and leaves nothing shown.
TEST_F(FicheroLargo, ABadLineIsReportedFromTheWorker)
{
    const QString malo = dir_->filePath(QStringLiteral("mala.dat"));
    platform::SaveUnicodeLines(malo, {LineaVuelta(3, QStringLiteral("Eva"), 1, Hora(9000), QStringLiteral("00:09.000")),
                                      LineaVuelta(3, QStringLiteral("Eva"), 2, QStringLiteral("00:00:1x.000"),
                                                  QStringLiteral("00:09.000"))});
    TFrmListaVueltas w(Opciones());
    try {
        w.AbrirFichero(malo);
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Error en linea (2)"))) << e.what();
    }
    EXPECT_EQ(w.Sesion().Vueltas().Count(), 0);
    EXPECT_EQ(w.LVCoches->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace viewer
