// The classes page over a real database file: the grid edits table CLASE, the shared class list follows, and a
// class in use is either refused by the guard or, used by drivers only, deleted after a question that says so.

#include "../data/RaceDataDatabase.h"
#include "VentanaOpcionesTest.h"

#include "ClassTable.h"
#include "PaginaClases.h"
#include "ScriptedPrompt.h"
#include "uClases.h"

#include <QPushButton>
#include <QTableWidget>

using namespace timing;
using platform::Button;

namespace {

class PaginaClasesTest : public opcionestest::VentanaOpcionesTest {
protected:
    PaginaClasesTest()
    {
        db_.Exec(QStringLiteral("DELETE FROM CLASE"));
        pagina().BaseDatos = [this] { return db_.db(); };
    }
    ~PaginaClasesTest() override { Clases = TClases{}; }
    TPaginaClases &pagina() const { return ventana->PaginaClases(); }
    QTableWidget &grid() const { return *pagina().DBGridClases; }
    int Fila(const QString &nombre) const
    {
        for (int i = 0; i < grid().rowCount(); ++i)
            if (grid().item(i, TPaginaClases::ColNombre)->text() == nombre)
                return i;
        return -1;
    }
    QStringList Tabla() const
    {
        return db_.Filas(QStringLiteral("SELECT orden, nombre, COALESCE(voz, '') FROM CLASE ORDER BY orden"));
    }

    racedatatest::SchemaDatabase db_;
};

TEST_F(PaginaClasesTest, TheGridAddsAndEditsClassesAndTheSharedListFollows)
{
    TTablaClases tabla(db_.db());
    tabla.Agregar(QStringLiteral("Touring"));
    tabla.Agregar(QStringLiteral(" Buggy "), QStringLiteral("bagui"));
    // The page reads the table when it is shown.
    ventana->show();
    ventana->MostrarPanel(9);
    ASSERT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(grid().item(1, TPaginaClases::ColNombre)->text(), QStringLiteral("Buggy"));
    EXPECT_EQ(grid().item(1, TPaginaClases::ColVoz)->text(), QStringLiteral("bagui"));

    pagina().BtnNuevaClase->click();
    ASSERT_EQ(grid().rowCount(), 3);
    const int nueva = Fila(QStringLiteral("Nueva clase"));
    ASSERT_EQ(nueva, 2);
    grid().item(nueva, TPaginaClases::ColNombre)->setText(QStringLiteral("  O'Neil GT  "));
    grid().item(nueva, TPaginaClases::ColOrden)->setText(QStringLiteral("0"));
    EXPECT_EQ(Tabla(), (QStringList{"0|O'Neil GT|", "1|Touring|", "2|Buggy|bagui"}));
    EXPECT_EQ(grid().item(nueva, TPaginaClases::ColNombre)->text(), QStringLiteral("O'Neil GT"));
    ASSERT_EQ(Clases.Count(), 4);
    EXPECT_NE(Clases.BuscarClase(pagina().IdFila(nueva)), nullptr);
    EXPECT_EQ(Clases.NombreClase(pagina().IdFila(nueva)), QStringLiteral("O'Neil GT"));

    // An empty name or an order that is not a number is refused with a message; the row shows what is stored.
    struct Case {
        int columna;
        QString texto;
        QString mostrado;
    };
    for (const Case &c : {Case{TPaginaClases::ColNombre, QStringLiteral("   "), QStringLiteral("Touring")},
                          Case{TPaginaClases::ColOrden, QStringLiteral("1x"), QStringLiteral("1")}}) {
        testsupport::ScriptedPrompt prompt;
        const int fila = Fila(QStringLiteral("Touring"));
        grid().item(fila, c.columna)->setText(c.texto);
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
        EXPECT_EQ(grid().item(fila, c.columna)->text(), c.mostrado);
    }
    EXPECT_EQ(Tabla(), (QStringList{"0|O'Neil GT|", "1|Touring|", "2|Buggy|bagui"}));

    // A new showing reads the rows in their order.
    pagina().Abrir();
    EXPECT_EQ(grid().item(0, TPaginaClases::ColNombre)->text(), QStringLiteral("O'Neil GT"));
}

// Deleting asks first. A class of a run is refused by the guard with its message; a class that drivers and their
// transponders carry goes after a question that counts them, and they are left without class.
TEST_F(PaginaClasesTest, DeletingAsksAndNeverLeavesAClassInUseBehind)
{
    TTablaClases tabla(db_.db());
    const int libre = tabla.Agregar(QStringLiteral("Libre"));
    const int carrera = tabla.Agregar(QStringLiteral("Carrera"));
    const int pilotos = tabla.Agregar(QStringLiteral("Pilotos"));
    db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, clase) VALUES (1, %1)").arg(carrera));
    db_.Exec(QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, clase) VALUES (1, 'Ana', %1), (2, 'Bea', %1)")
                 .arg(pilotos));
    db_.Exec(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) "
                            "VALUES (1, '123', '', %1)")
                 .arg(pilotos));
    pagina().Abrir();
    const auto borrar = [this](const QString &nombre, Button respuesta) {
        auto prompt = std::make_unique<testsupport::ScriptedPrompt>(std::initializer_list<Button>{respuesta});
        grid().setCurrentCell(Fila(nombre), TPaginaClases::ColNombre);
        pagina().BtnEliminarClase->click();
        return prompt;
    };

    auto p = borrar(QStringLiteral("Libre"), Button::No);
    ASSERT_EQ(p->shown.size(), 1);
    EXPECT_EQ(p->shown[0].text, QStringLiteral("¿Eliminar la clase \"Libre\"?"));
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM CLASE WHERE clase_id=%1").arg(libre)), 1);

    p = borrar(QStringLiteral("Carrera"), Button::Yes);
    ASSERT_EQ(p->shown.size(), 2);
    EXPECT_EQ(p->shown[1].kind, platform::PromptKind::Error);
    EXPECT_TRUE(p->shown[1].text.contains(QStringLiteral("CARRERA"))) << p->shown[1].text.toStdString();
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM CLASE WHERE clase_id=%1").arg(carrera)), 1);

    p = borrar(QStringLiteral("Pilotos"), Button::Yes);
    ASSERT_EQ(p->shown.size(), 1);
    EXPECT_TRUE(p->shown[0].text.contains(QStringLiteral("3 pilotos o transponders"))) << p->shown[0].text.toStdString();
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM CLASE WHERE clase_id=%1").arg(pilotos)), 0);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE clase=0")), 2);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE clase=0")), 1);
    EXPECT_EQ(Fila(QStringLiteral("Pilotos")), -1);
    EXPECT_EQ(Clases.BuscarClase(pilotos), nullptr);
    EXPECT_EQ(grid().rowCount(), 2);
}

TEST_F(PaginaClasesTest, ApplyOrderReachesTheLapListAndNoDatabaseDisablesThePage)
{
    int aplicado = 0;
    pagina().OrdenAplicado = [&aplicado] { ++aplicado; };
    pagina().Abrir();
    pagina().BtnAplicarOrdenClase->click();
    EXPECT_EQ(aplicado, 1);

    pagina().BaseDatos = [] { return QSqlDatabase(); };
    pagina().Abrir();
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_FALSE(pagina().BtnNuevaClase->isEnabled());
    EXPECT_FALSE(pagina().BtnEliminarClase->isEnabled());
}

}  // namespace
