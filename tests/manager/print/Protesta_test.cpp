// A protest after the meeting was closed, in its window as the office works it: reopened, a driver of final A
// disqualified, a counting heat corrected, closed again. Every output the standings come from then says what the
// database and the standings say, and marks the disqualification.

#include "ImpresionTestSupport.h"

#include "ClasificacionCampeonato.h"
#include "uClases.h"
#include "uDiplomaLayout.h"
#include "uFrmListDiploma.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>

// Named: the test programs build their files together, and other files have helpers of these names.
namespace protesta {

using manager::TFrmPrueba;

// The rows of a classification page, each as its cells' texts, and whether the row is shown red.
struct FilaPagina {
    QStringList celdas;
    bool roja = false;
};
std::vector<FilaPagina> FilasPagina(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(f.readAll());
    std::vector<FilaPagina> filas;
    static const QRegularExpression fila(QStringLiteral("<tr class=\"Fila[^>]*>(.*?)</tr>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression celda(QStringLiteral("<td[^>]*>(.*?)</td>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = fila.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        FilaPagina p;
        p.roja = m.captured(0).contains(QStringLiteral("background-color:red"));
        for (auto c = celda.globalMatch(m.captured(1)); c.hasNext();)
            p.celdas << c.next().captured(1);
        filas.push_back(p);
    }
    return filas;
}

class Protesta : public testsupport::ImpresionTest {
protected:
    // A championship scoring 20, 19, ... 1; its meeting "Open" of six drivers in heats A (1-3) and B (4-6) raced
    // once, final A of drivers 1-4 and final B of 5 and 6, raced once. The finals are merged by the points of their
    // runs, from a table of 160, 150, 140, 135, 130 and 127.
    void SetUp() override
    {
        ImpresionTest::SetUp();
        if (IsSkipped())
            return;
        const int clase = int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO CLASE (nombre, orden) VALUES ('GT', 1)")));
        timing::Clases.Cargar(db());
        auto tabla = [this](const QString &nombre, std::initializer_list<int> puntos) {
            const int id = datos->CrearPuntuacion(nombre, int(puntos.size()));
            int posicion = 0;
            for (int p : puntos)
                datos->GrabarPuntosPosicion(id, ++posicion, p);
            return id;
        };
        campeonato.nombre = QStringLiteral("Liga");
        campeonato.clase_id = clase;
        campeonato.id_puntuacion = tabla(QStringLiteral("Liga"), {20, 19, 18, 17, 16, 15});
        campeonato.puntos_vuelta_rapida = 0;
        campeonato.puntos_pole_position = 0;
        campeonato.Grabar(db());
        auto p = Carrera(QStringLiteral("Open"), &campeonato);
        p->clase_id = clase;
        p->num_series_por_manga = 1;
        p->series_final = 1;
        p->series_final_puntuan = 1;
        p->tipo_clasificacion_series_finales = 2;
        p->puntuacion_series_finales = tabla(QStringLiteral("Series"), {160, 150, 140, 135, 130, 127});
        p->Pilotos_promocion_final = 0;
        p->Pilotos_promocion_final_final = 0;
        p->Grabar();
        pruebaId = p->prueba_id;
        for (int i = 1; i <= 6; ++i) {
            const QString nombre = QStringLiteral("Piloto %1").arg(i, 2, 10, QLatin1Char('0'));
            auto *e = Inscribir(pruebaId, Piloto(nombre), 1, i <= 3 ? 1 : 2, (i - 1) % 3 + 1);
            e->transponder = QString::number(100 + i);
            e->final = i <= 4 ? 1 : 2;
            e->Grabar(db());
            e->InsertarFinal(db(), e->final, 0, i <= 4 ? i : i - 4);
            ids[nombre] = e->inscripcion_id;
            Fila(e->inscripcion_id, 0, i <= 3 ? 1 : 2, 1, (i - 1) % 3 + 1, 34 - i, 300000 + i * 1000);
            Fila(e->inscripcion_id, 1, e->final, 1, i <= 4 ? i : i - 4, 30 - i, 400000 + i * 1000);
        }
    }

    QTreeWidgetItem *Item(const QStringList &ruta) const { return NodoArbol(v->TVCarreras, ruta); }
    bool Mostrar(const QStringList &ruta) const { return MostrarNodo(v->TVCarreras, ruta); }
    void Elegir(const QString &nombre) const
    {
        const int c = ColumnaDeTitulo(v->LVDetalle, QStringLiteral("Piloto"));
        v->LVDetalle->clearSelection();
        for (int i = 0; i < v->LVDetalle->topLevelItemCount(); ++i)
            if (QTreeWidgetItem *item = v->LVDetalle->topLevelItem(i); item->text(c) == nombre) {
                v->LVDetalle->setCurrentItem(item);
                item->setSelected(true);
            }
    }
    void Accion(const char *nombre) const
    {
        v->PopupCarreraPopup();
        v->findChild<QAction *>(QString::fromLatin1(nombre))->trigger();
    }
    // The rows of the detail list as shown: the visible columns' texts, and whether the row is red.
    std::vector<FilaPagina> FilasPantalla() const
    {
        std::vector<FilaPagina> filas;
        for (int i = 0; i < v->LVDetalle->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = v->LVDetalle->topLevelItem(i);
            FilaPagina f;
            f.roja = item->background(0).color() == QColor(Qt::red);
            for (int c = 0; c < v->LVDetalle->columnCount(); ++c)
                if (!v->LVDetalle->isColumnHidden(c))
                    f.celdas << item->text(c).toHtmlEscaped();
            filas.push_back(f);
        }
        return filas;
    }
    int Puntos(const QString &nombre) const
    {
        return Valor(QStringLiteral("SELECT puntos FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"), {{QStringLiteral(":i"), ids.at(nombre)}})
            .toInt();
    }
    QString Pagina(const QString &nombre) const { return QDir(v->RutaCarpetaPrueba(false)).filePath(nombre + QStringLiteral(".html")); }

    manager::TCampeonato campeonato;
    int pruebaId = 0;
    std::map<QString, int> ids;
    testsupport::ServiciosImpresion servicios_{salida};
    std::unique_ptr<TFrmPrueba> v;
};

TEST_F(Protesta, AfterAProtestEveryOutputSaysWhatTheStandingsSayAndMarksTheDisqualification)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    v->PageControl1->setCurrentIndex(2);
    testsupport::ScriptedPrompt respuestas;
    ASSERT_TRUE(Mostrar({QStringLiteral("Finales")}));
    v->BtnFinPruebaClick();
    v->BtnFinPruebaClick();
    ASSERT_EQ(Valor(QStringLiteral("SELECT cerrada FROM PRUEBA")).toInt(), 0);

    // Piloto 02 disqualified in final A; Piloto 03's heat corrected from 31 to 26 laps, which makes him last of the
    // qualifying. Neither classification is looked at before closing.
    ASSERT_TRUE(Mostrar({QStringLiteral("Finales")}));
    Elegir(QStringLiteral("Piloto 02"));
    Accion("DescalificarCalificar1");
    ASSERT_TRUE(Mostrar({QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga A"), QStringLiteral("Serie 1")}));
    Elegir(QStringLiteral("Piloto 03"));
    servicios_.editarResultado = [](manager::TResultadoCarrera &r) { r.numero_vueltas = 26; };
    Accion("Editarresultado1");
    // Each correction wrote at once the pages it changed, the final's run page too, which nobody looked at.
    {
        const std::vector<FilaPagina> serie = FilasPagina(Pagina(QStringLiteral("Final A")));
        ASSERT_EQ(serie.size(), 4u);
        EXPECT_EQ(serie.back().celdas.mid(0, 2), (QStringList{QStringLiteral("4 DSQ"), QStringLiteral("Piloto 02")}));
        EXPECT_TRUE(serie.back().roja);
        EXPECT_EQ(FilasPagina(Pagina(QStringLiteral("ClasificacionMangas"))).back().celdas.value(1), QStringLiteral("Piloto 03"));
    }
    ASSERT_TRUE(Mostrar({QStringLiteral("Finales"), QStringLiteral("Final B")}));
    v->BtnFinPruebaClick();
    ASSERT_EQ(Valor(QStringLiteral("SELECT cerrada FROM PRUEBA")).toInt(), 1);

    // The database and the standings.
    manager::TClasificacionCampeonato standings(*datos);
    standings.Calcular(campeonato, false, false);
    std::map<QString, int> puntos;
    for (const auto &f : standings.Filas())
        puntos[f->Nombre] = f->PuntosPorPrueba.at(0).Puntos;
    ASSERT_EQ(puntos.size(), 6u);
    for (const auto &[nombre, valor] : puntos)
        EXPECT_EQ(Puntos(nombre), valor) << nombre.toStdString();
    EXPECT_EQ(puntos.at(QStringLiteral("Piloto 02")), 0);

    // The finals classification on screen: the standings' points, the disqualification marked in red and by its
    // place, and no second points column beside them when the finals have one run.
    ASSERT_EQ(v->TVCarreras->currentItem(), Item({QStringLiteral("Finales")}));
    const int pos = ColumnaDeTitulo(v->LVDetalle, QStringLiteral("Pos"));
    const int piloto = ColumnaDeTitulo(v->LVDetalle, QStringLiteral("Piloto"));
    const int columnaPuntos = ColumnaDeTitulo(v->LVDetalle, QStringLiteral("Puntos"));
    EXPECT_EQ(ColumnaDeTitulo(v->LVDetalle, QStringLiteral("Clasificacion")), -1);
    const std::vector<FilaPagina> finales = FilasPantalla();
    ASSERT_EQ(finales.size(), 6u);
    std::map<QString, QString> puestos;
    for (int i = 0; i < 6; ++i) {
        const QTreeWidgetItem *fila = v->LVDetalle->topLevelItem(i);
        const QString nombre = fila->text(piloto);
        const bool dsq = nombre == QLatin1String("Piloto 02");
        puestos[nombre] = fila->text(pos);
        EXPECT_EQ(fila->text(columnaPuntos).toInt(), puntos.at(nombre)) << nombre.toStdString();
        EXPECT_EQ(fila->text(pos).endsWith(QLatin1String(" DSQ")), dsq) << nombre.toStdString();
        EXPECT_EQ(finales[size_t(i)].roja, dsq) << nombre.toStdString();
    }
    EXPECT_EQ(puestos.at(QStringLiteral("Piloto 02")), QStringLiteral("4 DSQ"));

    // Its page says the same, row for row.
    const std::vector<FilaPagina> pagina = FilasPagina(Pagina(QStringLiteral("ClasificacionFinales")));
    ASSERT_EQ(pagina.size(), finales.size());
    for (size_t i = 0; i < pagina.size(); ++i) {
        EXPECT_EQ(pagina[i].celdas, finales[i].celdas) << i;
        EXPECT_EQ(pagina[i].roja, finales[i].roja) << i;
    }

    // Printed: each driver's line holds his place and the standings' points last.
    v->BtnImprimirClick();
    ASSERT_EQ(salida.pdfs.size(), 1);
    const QStringList lineas = testsupport::TextoPdf(salida.pdfs[0]).split(QLatin1Char('\n'));
    for (const auto &[nombre, valor] : puntos) {
        QString linea;
        for (const QString &l : lineas)
            if (l.contains(nombre))
                linea = l.simplified();
        EXPECT_TRUE(linea.startsWith(puestos.at(nombre) + QLatin1Char(' ') + nombre)) << linea.toStdString();
        EXPECT_TRUE(linea.endsWith(QLatin1Char(' ') + QString::number(valor))) << linea.toStdString();
    }

    // The race's results file.
    QFile json(QDir(v->RutaCarpetaPrueba(false)).filePath(QStringLiteral("race.%1.json").arg(pruebaId)));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject raiz = QJsonDocument::fromJson(json.readAll()).object();
    std::map<int, QString> porPiloto;
    for (const auto &[nombre, id] : ids)
        porPiloto[Valor(QStringLiteral("SELECT piloto_id FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"), {{QStringLiteral(":i"), id}}).toInt()] = nombre;
    const QJsonArray mains = raiz[QStringLiteral("mains")].toObject()[QStringLiteral("classification")].toArray();
    ASSERT_EQ(mains.size(), 6);
    for (int i = 0; i < mains.size(); ++i) {
        const QJsonObject f = mains[i].toObject();
        const QString nombre = porPiloto.at(f[QStringLiteral("racerid")].toInt());
        EXPECT_EQ(nombre, finales[size_t(i)].celdas.value(piloto)) << i;
        EXPECT_EQ(f[QStringLiteral("points")].toInt(), puntos.at(nombre)) << nombre.toStdString();
        EXPECT_EQ(f[QStringLiteral("disqualified")].toBool(), nombre == QLatin1String("Piloto 02")) << nombre.toStdString();
    }

    // The diplomas, read as the main window reads them for the run.
    manager::ResultadosPrueba lista(*datos, pruebaId);
    lista.CargarClasificaciones();
    manager::TListaDiplomas diplomas(*datos, lista.Prueba(), lista.ClasificacionFinales, lista.Inscripciones);
    ASSERT_EQ(diplomas.Total(), 6);
    for (int n = 1; n <= diplomas.Total(); ++n) {
        const manager::TDatosDiploma d = diplomas.DatosPagina(n);
        EXPECT_EQ(manager::TextoCampoDiploma(manager::CampoPosicion, &d), puestos.at(d.piloto)) << d.piloto.toStdString();
    }

    // The qualifying classification: its page was written again with the corrected heat, and the race's file lists
    // it in the same order, with no points of the finals.
    ASSERT_TRUE(Mostrar({QStringLiteral("Mangas Clasificatorias")}));
    const std::vector<FilaPagina> mangas = FilasPantalla();
    ASSERT_EQ(mangas.size(), 6u);
    EXPECT_EQ(mangas.back().celdas.value(piloto), QStringLiteral("Piloto 03"));
    const std::vector<FilaPagina> paginaMangas = FilasPagina(Pagina(QStringLiteral("ClasificacionMangas")));
    ASSERT_EQ(paginaMangas.size(), mangas.size());
    for (size_t i = 0; i < mangas.size(); ++i)
        EXPECT_EQ(paginaMangas[i].celdas, mangas[i].celdas) << i;
    const QJsonArray qualify = raiz[QStringLiteral("qualify")].toObject()[QStringLiteral("classification")].toArray();
    ASSERT_EQ(qualify.size(), 6);
    for (int i = 0; i < qualify.size(); ++i) {
        EXPECT_EQ(porPiloto.at(qualify[i].toObject()[QStringLiteral("racerid")].toInt()), mangas[size_t(i)].celdas.value(piloto)) << i;
        EXPECT_EQ(qualify[i].toObject()[QStringLiteral("points")].toInt(), 0) << i;
    }
}

// A classification changed behind the office's back (a run stored again by the timing program) while it looks at
// something else: closing writes every classification page again before the race's pages are frozen.
TEST_F(Protesta, ClosingWritesEveryClassificationPageFromWhatIsStored)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    v->PageControl1->setCurrentIndex(2);
    testsupport::ScriptedPrompt respuestas;
    ASSERT_TRUE(Mostrar({QStringLiteral("Finales"), QStringLiteral("Final A")}));
    ASSERT_EQ(FilasPagina(Pagina(QStringLiteral("ClasificacionMangas"))).front().celdas.value(1), QStringLiteral("Piloto 01"));
    platform::SqlExec(db(), QStringLiteral("UPDATE RESULTADO_CARRERA SET numero_vueltas=10 WHERE inscripcion_id=:i AND tipo_carrera=0"),
                      {{QStringLiteral(":i"), ids.at(QStringLiteral("Piloto 01"))}});
    v->BtnFinPruebaClick();
    ASSERT_EQ(Valor(QStringLiteral("SELECT cerrada FROM PRUEBA")).toInt(), 1);
    const std::vector<FilaPagina> pagina = FilasPagina(Pagina(QStringLiteral("ClasificacionMangas")));
    ASSERT_EQ(pagina.size(), 6u);
    EXPECT_EQ(pagina.front().celdas.value(1), QStringLiteral("Piloto 02"));
    EXPECT_EQ(pagina.back().celdas.value(1), QStringLiteral("Piloto 01"));
}

// The points of the finals' runs beside the race's points: shown when there is more than one run to add, where a
// disqualified run shows its mark and adds nothing; with a single run they would only repeat its order.
TEST_F(Protesta, TheRunPointsShowOnlyWhenTheyDecideAndMarkADisqualifiedRun)
{
    for (const int series : {1, 2}) {
        SCOPED_TRACE(series);
        platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET series_final=:s, series_final_puntuan=:s"), {{QStringLiteral(":s"), series}});
        platform::SqlExec(db(), QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE tipo_carrera=1 AND numero_carrera=2"));
        if (series == 2)
            for (int i = 1; i <= 4; ++i)
                Fila(ids.at(QStringLiteral("Piloto %1").arg(i, 2, 10, QLatin1Char('0'))), 1, 1, 2, i, 30 - i, 400000 + i * 1000, 20000, i == 2);
        manager::ResultadosPrueba r(*datos, pruebaId);
        r.Recargar();
        r.Seleccionar(r.NodoDeLista(&r.ClasificacionFinales));
        const int columna = r.Detalle.Columna(QStringLiteral("Clasificacion"));
        EXPECT_EQ(columna >= 0, series == 2);
        if (columna < 0)
            continue;
        const int piloto = r.Detalle.Columna(QStringLiteral("Piloto"));
        std::map<QString, QString> textos;
        for (const manager::FilaDetalle &f : r.Detalle.Filas)
            textos[f.Celdas.value(piloto)] = f.Celdas.value(columna);
        EXPECT_EQ(textos.at(QStringLiteral("Piloto 01")), QStringLiteral("160 (1) + 160 (1) = 320"));
        EXPECT_EQ(textos.at(QStringLiteral("Piloto 02")), QStringLiteral("150 (2) + DSQ (4) = 150"));
    }
}

}  // namespace protesta
