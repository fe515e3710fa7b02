/*
 * Checks the window that edits the racing classes, following each change through the places that
 * must agree: the CLASE table, the class folders under datos->Carpeta() and the shared list
 * timing::Clases. Setting the text of a grid cell counts as a finished edit; one test types into
 * the open cell instead. A refused edit is recognised by its message in prompt.shown and by the
 * old value coming back. Rows are looked up by class id, so the tests do not depend on where a
 * class stands in the grid.
 */
#include "RegistroTestSupport.h"

#include "uClases.h"
#include "uFrmClases.h"
#include "TypedText.h"
#include "uDatosUtil.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>

using manager::TFrmClases;

namespace {

class EditorClases : public testsupport::Registro {
protected:
    int Fila(TFrmClases &v, int id)
    {
        // A class no longer listed gives -1, which is how a test sees that a deletion went
        // through.
        for (int f = 0; f < v.Grid->rowCount(); ++f)
            if (v.IdFila(f) == id)
                return f;
        return -1;
    }
    // The class boxes of the program are filled from this list.
    static bool Ofrecida(int id) { return timing::Clases.BuscarClase(id) != nullptr; }
};

TEST_F(EditorClases, AClassUsedOnlyByARunIsKeptAndAnUnusedOneGoes)
{
    Clases({{61, "Usada"}, {62, "Libre"}});
    auto prueba = Prueba(QStringLiteral("R1"));
    // This run is the use of class 61 that must block its deletion; nothing set up here uses 62.
    platform::SqlExec(db(), QStringLiteral("INSERT INTO CARRERA (prueba_id, clase) VALUES (:p, 61)"),
                      {{QStringLiteral(":p"), prueba->prueba_id}});
    // The shared list is loaded once the rows are in, so that it offers both classes before the
    // window opens.
    timing::Clases.Cargar(db());
    ASSERT_TRUE(Ofrecida(62));
    TFrmClases v(*datos);
    v.Grid->setCurrentCell(Fila(v, 61), TFrmClases::ColNombre);
    v.Eliminar();
    ASSERT_EQ(prompt.shown.size(), 2);  // the question, then the refusal
    EXPECT_EQ(prompt.shown[1].kind, platform::PromptKind::Error);
    EXPECT_TRUE(prompt.shown[1].text.contains(QStringLiteral("CARRERA"))) << prompt.shown[1].text.toStdString();
    EXPECT_GE(Fila(v, 61), 0);

    v.Grid->setCurrentCell(Fila(v, 62), TFrmClases::ColNombre);
    v.Eliminar();
    EXPECT_EQ(Fila(v, 62), -1);
    EXPECT_EQ(Filas(QStringLiteral("CLASE"), QStringLiteral("clase_id=62")), 0);
    EXPECT_TRUE(Ofrecida(62));  // until the window closes
    v.TntButton1->click();
    // Closing the window is what brings the shared list up to date: 62 goes and 61 stays.
    EXPECT_FALSE(Ofrecida(62));
    EXPECT_TRUE(Ofrecida(61));
}

// A cell being typed takes what its column keeps, and says so when a key goes past it: the name as much as
// CLASE.nombre, the voice 50 characters.
TEST_F(EditorClases, TheCellsStopVisiblyWhereTheirColumnsStop)
{
    Clases({{61, "GT"}});
    TFrmClases v(*datos);
    v.show();
    const struct {
        int columna;
        int maximo;
        const char *aviso;
    } casos[] = {
        {TFrmClases::ColNombre, manager::kAnchoNombreClase, "El campo Clase admite como máximo 255 caracteres"},
        {TFrmClases::ColVoz, manager::kAnchoVozClase, "El campo Voz admite como máximo 50 caracteres"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.columna);
        QTableWidgetItem *celda = v.Grid->item(Fila(v, 61), c.columna);
        v.Grid->setCurrentItem(celda);
        v.Grid->editItem(celda);
        // The line edit exists only while the cell is being edited, so it is fetched from the grid
        // after editItem.
        auto *editor = qobject_cast<QLineEdit *>(v.Grid->indexWidget(v.Grid->model()->index(celda->row(), c.columna)));
        ASSERT_NE(editor, nullptr);
        // One character short of the limit, then two keys: for the voice, 49 letters plus t make
        // 50, and v is turned away with the tooltip.
        editor->setText(QString(c.maximo - 1, QLatin1Char('g')));
        testsupport::TypeText(editor, QStringLiteral("tv"));
        EXPECT_EQ(editor->text(), QString(c.maximo - 1, QLatin1Char('g')) + QLatin1Char('t'));
        EXPECT_EQ(testsupport::ShownToolTip(), QString::fromUtf8(c.aviso));
        // Hidden so that the next case cannot pass on this one's message.
        QToolTip::hideText();
        QKeyEvent intro(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &intro);
        QCoreApplication::processEvents();  // the grid commits the cell from its queue
        EXPECT_EQ(v.Grid->item(Fila(v, 61), c.columna)->text().size(), c.maximo);
    }
    EXPECT_EQ(platform::SqlScalar(db(), QStringLiteral("SELECT length(voz) FROM CLASE WHERE clase_id=61")).toInt(),
              manager::kAnchoVozClase);
}

// Only an empty name is refused; a name no folder could bear ("Touring 1/10") is kept, and its championships'
// folder takes a cleaned form of it, where a rename moves the folder it had.
TEST_F(EditorClases, AnyNameButAnEmptyOneIsTakenAndItsFolderIsMadeSafe)
{
    Clases({{61, "GT"}});
    const QDir carpeta(datos->Carpeta());
    // Liga plays the championship's folder; finding it under each new class name shows that the
    // contents moved too.
    ASSERT_TRUE(carpeta.mkpath(QStringLiteral("GT/Liga")));
    TFrmClases v(*datos);
    prompt.shown.clear();
    v.Grid->item(Fila(v, 61), TFrmClases::ColNombre)->setText(QString());
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(v.Grid->item(Fila(v, 61), TFrmClases::ColNombre)->text(), QStringLiteral("GT"));

    // In the folder's name the characters / : and ? each become an underscore and a final dot is
    // dropped, while GT 10 needs no change. The table keeps the name as typed.
    const struct {
        const char *nombre, *carpeta;
    } casos[] = {
        {"Touring 1/10", "Touring 1_10"},
        {"Touring 1:8 Pro?", "Touring 1_8 Pro_"},
        {"x.", "x"},
        {"GT 10", "GT 10"},
    };
    for (const auto &c : casos) {
        prompt.shown.clear();
        v.Grid->item(Fila(v, 61), TFrmClases::ColNombre)->setText(QString::fromUtf8(c.nombre));
        EXPECT_TRUE(prompt.shown.isEmpty()) << c.nombre;
        EXPECT_EQ(Filas(QStringLiteral("CLASE"), QStringLiteral("clase_id=61 AND nombre=:n"),
                        {{QStringLiteral(":n"), QString::fromUtf8(c.nombre)}}),
                  1)
            << c.nombre;
        EXPECT_TRUE(carpeta.exists(QString::fromUtf8(c.carpeta) + QStringLiteral("/Liga"))) << c.nombre;
        // Each case renames what the one before it left. A single folder means it was moved,
        // neither copied nor left behind.
        EXPECT_EQ(carpeta.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1) << c.nombre;
    }
    v.Grid->item(Fila(v, 61), TFrmClases::ColVoz)->setText(QStringLiteral("ge te"));
    EXPECT_EQ(Filas(QStringLiteral("CLASE"), QStringLiteral("clase_id=61 AND nombre='GT 10' AND voz='ge te'")), 1);

    v.Insertar();
    EXPECT_EQ(Filas(QStringLiteral("CLASE")), 2);
}

// A championship's folder lies under its class's name: renaming the class moves that folder with its files, and a
// name whose folder exists already is refused with the class and its files left as they were.
TEST_F(EditorClases, RenamingAClassTakesItsFolderAlong)
{
    Clases({{61, "GT"}, {62, "Buggy"}});
    const QDir carpeta(datos->Carpeta());
    ASSERT_TRUE(carpeta.mkpath(QStringLiteral("GT/Liga/Prueba 1")));
    // With this folder on disk the name Buggy is taken, which the first rename below runs into.
    ASSERT_TRUE(carpeta.mkpath(QStringLiteral("Buggy")));
    QFile vueltas(carpeta.filePath(QStringLiteral("GT/Liga/Prueba 1/vueltas.dat")));
    ASSERT_TRUE(vueltas.open(QIODevice::WriteOnly));
    vueltas.write("laps");
    // Closed before the renames, so that the text is written out and no open handle holds the
    // folder, which Windows could refuse to move.
    vueltas.close();
    TFrmClases v(*datos);
    auto nombre = [&v, this] { return v.Grid->item(Fila(v, 61), TFrmClases::ColNombre)->text(); };

    v.Grid->item(Fila(v, 61), TFrmClases::ColNombre)->setText(QStringLiteral("Buggy"));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("No puede utilizar ese nombre para la clase porque ya existe una carpeta con él"));
    EXPECT_EQ(nombre(), QStringLiteral("GT"));
    EXPECT_EQ(Filas(QStringLiteral("CLASE"), QStringLiteral("clase_id=61 AND nombre='GT'")), 1);
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("GT/Liga/Prueba 1/vueltas.dat"))));

    // The second name differs in case only. Where the file system ignores case, looking for an
    // existing folder finds the class's own, and that must not count as taken.
    for (const char *nuevo : {"Turismos", "TURISMOS"}) {
        v.Grid->item(Fila(v, 61), TFrmClases::ColNombre)->setText(QString::fromLatin1(nuevo));
        // Still the one message from the refused name above: these renames add none.
        EXPECT_EQ(prompt.shown.size(), 1) << nuevo;
        EXPECT_EQ(Filas(QStringLiteral("CLASE"), QStringLiteral("clase_id=61 AND nombre=:n"),
                        {{QStringLiteral(":n"), QString::fromLatin1(nuevo)}}),
                  1)
            << nuevo;
        EXPECT_TRUE(QFile::exists(carpeta.filePath(QString::fromLatin1(nuevo) + QStringLiteral("/Liga/Prueba 1/vueltas.dat"))))
            << nuevo;
    }
    EXPECT_FALSE(carpeta.exists(QStringLiteral("GT")));
    // Where file names are case-sensitive, Turismos and TURISMOS are two folders, so the first
    // must be gone after the second rename.
    EXPECT_FALSE(carpeta.exists(QStringLiteral("Turismos")));
    // The spoken name changes nothing on disk.
    v.Grid->item(Fila(v, 61), TFrmClases::ColVoz)->setText(QStringLiteral("turismos"));
    EXPECT_TRUE(carpeta.exists(QStringLiteral("TURISMOS")));
}

}  // namespace
