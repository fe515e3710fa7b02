/*
 * Drives the transponder window against a settings file and a test database, checking its 29 tick
 * boxes and its grid of club transponders. The window takes the ticks from the file when built and
 * the file holds the changes once it is destroyed, so the first test gives each window its own
 * block. The second test keeps one window, and its steps build on each other: the row saved first
 * is later the duplicate refused and the row picked.
 */
#include "RegistroTestSupport.h"

#include "IniFile.h"
#include "uFrmTransponders.h"

#include <QCheckBox>
#include <QSqlTableModel>
#include <QTimer>

using manager::TFrmTransponders;

namespace {

class Pool : public testsupport::Registro {
protected:
    QString ini = folder.dir.file(QStringLiteral("pool.ini"));
    QString Clave() const
    {
        return platform::IniFile(ini).readString(QStringLiteral("Quinx"), QStringLiteral("Transponders"));
    }
};

TEST_F(Pool, TheTicksFollowTheSettingsAndAreWrittenBackWhenTheWindowGoes)
{
    const struct {
        const char *texto;
        // Ascending, because the boxes are read from 1 to 29: "29,3" gives 3, 29, and "30" has no
        // box, so nothing is ticked.
        QList<int> marcadas;
    } casos[] = {{"1,2,5", {1, 2, 5}}, {"30", {}}, {"29,3", {3, 29}}};
    for (const auto &c : casos) {
        platform::IniFile(ini).writeString(QStringLiteral("Quinx"), QStringLiteral("Transponders"), QString::fromLatin1(c.texto));
        {
            TFrmTransponders ventana(*datos, ini);
            QList<int> marcadas;
            for (int n = 1; n <= 29; ++n)
                if (ventana.CheckBoxes[size_t(n - 1)]->isChecked())
                    marcadas << n;
            EXPECT_EQ(marcadas, c.marcadas) << c.texto;
            EXPECT_EQ(ventana.Reserva().Habilitados(), c.marcadas) << c.texto;
            EXPECT_EQ(manager::ReservaDetector(), &ventana.Reserva());
            // Boxes are indexed from zero: index 6 is number 7 and index 0 is number 1.
            ventana.CheckBoxes[6]->setChecked(true);
            ventana.CheckBoxes[0]->setChecked(false);
            EXPECT_TRUE(ventana.Reserva().Habilitado(7));
        }
        EXPECT_EQ(manager::ReservaDetector(), nullptr);
        // For "1,2,5" this becomes 2, 5, 7; for "30" just 7.
        QList<int> esperadas = c.marcadas;
        esperadas.removeAll(1);
        if (!esperadas.contains(7))
            esperadas << 7;
        EXPECT_EQ(Clave(), manager::TReservaTranspondersQuinx::TextoNumeros(esperadas)) << c.texto;
    }
}

TEST_F(Pool, ClubTranspondersAreEditedInTheGridAndADoubleClickPicksOneOnlyWhenPicking)
{
    TFrmTransponders ventana(*datos, ini);
    ventana.Insertar();
    ventana.Tabla->setData(ventana.Tabla->index(0, 0), QStringLiteral(" R'1 "));
    ventana.Tabla->setData(ventana.Tabla->index(0, 1), QStringLiteral(" Robitronic rojo "));
    ASSERT_TRUE(ventana.Grabar());
    EXPECT_EQ(Filas(QStringLiteral("TRANSPONDER_CLUB")), 1);
    // A code the table holds already is refused and shown.
    ventana.Insertar();
    ventana.Tabla->setData(ventana.Tabla->index(1, 0), QStringLiteral(" R'1 "));
    EXPECT_FALSE(ventana.Grabar());
    EXPECT_EQ(prompt.shown.size(), 1);
    // Drops the refused row, leaving row 0 as the saved one for the double clicks below.
    ventana.Cancelar();
    EXPECT_EQ(ventana.Tabla->rowCount(), 1);

    // Opened from the menu it is an editor: a double click does not close it.
    ventana.setResult(0);
    ventana.DBGrid1DblClick(0);
    EXPECT_EQ(ventana.result(), 0);
    EXPECT_TRUE(ventana.TransponderElegido.isEmpty());

    // Opened to pick, a double click takes the row.
    QTimer::singleShot(0, &ventana, [&ventana] { ventana.DBGrid1DblClick(0); });
    // The zero timer fires only once events are processed inside this call, so it has to be queued
    // beforehand. The picked texts come back without the spaces typed around them.
    EXPECT_EQ(ventana.Elegir(), 1);
    EXPECT_EQ(ventana.result(), 1);
    EXPECT_EQ(ventana.TransponderElegido, QStringLiteral("R'1"));
    EXPECT_EQ(ventana.DescripcionElegida, QStringLiteral("Robitronic rojo"));
}

}  // namespace
