#include "uFrmPuntos.h"

#include "CampeonatoTestSupport.h"
#include "TextFile.h"

#include <QComboBox>
#include <QFile>
#include <QSqlTableModel>

using namespace manager;

namespace {

class ScoringWindow : public testsupport::ModeloCampeonato {
protected:
    // The places and points the window's grid shows.
    static QStringList Rejilla(const TFrmPuntos &w)
    {
        QStringList filas;
        const int pos = w.TablaPuntos->fieldIndex(QStringLiteral("posicion"));
        const int pts = w.TablaPuntos->fieldIndex(QStringLiteral("puntos"));
        for (int r = 0; r < w.TablaPuntos->rowCount(); ++r)
            filas << QStringLiteral("%1:%2").arg(w.TablaPuntos->index(r, pos).data().toString(),
                                                 w.TablaPuntos->index(r, pts).data().toString());
        return filas;
    }
    QString Csv(const QString &nombre, const QByteArray &bytes)
    {
        const QString f = folder.dir.file(nombre);
        QFile out(f);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return f;
    }
};

TEST_F(ScoringWindow, ExportThenImportShowsAnEqualTable)
{
    const int alta = Tabla(QStringLiteral("Alta"), {10, 8, 6});
    TFrmPuntos w(*datos);
    w.SeleccionarPuntuacion(alta);
    EXPECT_EQ(Rejilla(w), (QStringList{"1:10", "2:8", "3:6"}));
    const QString fichero = folder.dir.file(QStringLiteral("alta.csv"));
    QString propuesto;
    w.PedirFicheroExportar = [&](const QString &p) {
        propuesto = p;
        return fichero;
    };
    w.BtnExportarClick();
    EXPECT_EQ(propuesto, QStringLiteral("Alta.csv"));
    EXPECT_EQ(platform::LoadTextLines(fichero).mid(0, 4), (QStringList{"POS,POINTS", "1,10", "2,8", "3,6"}));

    w.PedirFicheroImportar = [&] { return fichero; };
    QStringList nombres{QStringLiteral("Alta"), QStringLiteral("Copia")};
    w.PedirNombre = [&](const QString &) { return std::optional<QString>(nombres.takeFirst()); };
    testsupport::ScriptedPrompt prompt;
    w.BtnImportarClick();
    // The first name is taken: asked again.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("El esquema de puntos ya existe. Pruebe con otro nombre"));
    EXPECT_EQ(w.CBPuntos->currentText(), QStringLiteral("Copia"));
    EXPECT_EQ(Rejilla(w), (QStringList{"1:10", "2:8", "3:6"}));
}

TEST_F(ScoringWindow, BadFilesCreateNothing)
{
    const struct {
        QByteArray bytes;
        QString error;  // empty: imported
        QStringList filas;
    } casos[] = {
        {"POS,POINTS\r\n3,a\r\n", QStringLiteral("Datos incorrectos de posición/puntos en la línea 2"), {}},
        {"POS,POINTS\r\n", QString(), {}},
        {"\xEF\xBB\xBFpos,points\n1,5\n2,3\n", QString(), {"1:5", "2:3"}},
    };
    int n = 0;
    for (const auto &caso : casos) {
        const QString fichero = Csv(QStringLiteral("t%1.csv").arg(n), caso.bytes);
        TFrmPuntos w(*datos);
        w.PedirFicheroImportar = [&] { return fichero; };
        const QString nombre = QStringLiteral("Tabla %1").arg(n++);
        w.PedirNombre = [&](const QString &) { return std::optional<QString>(nombre); };
        testsupport::ScriptedPrompt prompt;
        w.BtnImportarClick();
        const qint64 tablas = Count(QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION WHERE descripcion=:n"), {{QStringLiteral(":n"), nombre}});
        if (caso.error.isEmpty()) {
            EXPECT_TRUE(prompt.shown.isEmpty()) << caso.bytes.toStdString();
            EXPECT_EQ(tablas, 1);
            EXPECT_EQ(w.CBPuntos->currentText(), nombre);
            EXPECT_EQ(Rejilla(w), caso.filas);
        } else {
            ASSERT_EQ(prompt.shown.size(), 1);
            EXPECT_EQ(prompt.shown[0].text, caso.error);
            EXPECT_EQ(tablas, 0);
        }
    }
}

TEST_F(ScoringWindow, ATableInUseCannotBeDeleted)
{
    const int usada = Tabla(QStringLiteral("Usada"), {3, 2, 1});
    const int libre = Tabla(QStringLiteral("Libre"), {3, 2, 1});
    TCampeonato c;
    c.id_puntuacion = usada;
    Grabar(c);
    const struct {
        int tabla;
        platform::Button respuesta;
        QString aviso;
        qint64 queda;
    } casos[] = {
        {usada, platform::Button::Yes, QStringLiteral("Este sistema de puntos no se puede eliminar porque es utilizado el algún campeonato"), 1},
        {libre, platform::Button::No, QStringLiteral("¿Desea eliminar el sistema de puntos Libre?"), 1},
        {libre, platform::Button::Yes, QStringLiteral("¿Desea eliminar el sistema de puntos Libre?"), 0},
    };
    for (const auto &caso : casos) {
        TFrmPuntos w(*datos);
        w.SeleccionarPuntuacion(caso.tabla);
        testsupport::ScriptedPrompt prompt{caso.respuesta};
        w.BtnEliminarClick();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, caso.aviso);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION WHERE id_puntuacion=:i"), {{QStringLiteral(":i"), caso.tabla}}),
                  caso.queda);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PUNTOS WHERE id_puntuacion=:i"), {{QStringLiteral(":i"), caso.tabla}}),
                  caso.queda * 3);
    }
}

}  // namespace
