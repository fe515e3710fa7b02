// The commands of the race meeting window's results page one after another, every ordered pair of them, on one
// small race: whatever the first command loaded again, the second acts on the driver of the row it was given, and
// no other driver's stored data changes.

#include "CambioIdioma.h"
#include "ColoresFilas.h"
#include "PruebaTestSupport.h"

#include "EventLoopWait.h"
#include "MenuKeys.h"
#include "WindowTexts.h"
#include "ModalAnswer.h"

#include "ImpresionPrueba.h"
#include "ListadoPilotos.h"
#include "TMWPrintObject.h"
#include "TempDir.h"
#include "TextFile.h"
#include "uFrmConfirmaImpresionMangas.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QTreeWidgetItemIterator>

#include <map>

namespace {

using manager::TFrmPrueba;
using platform::Button;

// Print jobs end as PDF files of a folder.
class SalidaPdf : public manager::TSalidaListados {
public:
    bool Terminar(platform::TMWPrintObject &motor, QWidget *) override
    {
        return motor.SaveAsPdf(dir.file(QStringLiteral("trabajo%1.pdf").arg(++trabajos)));
    }
    void AbrirPagina(const QString &) override {}
    testsupport::TempDir dir;
    int trabajos = 0;
};

// The window's neighbours: the entry and result dialogs, printing with its options accepted, the marshal call.
class Servicios : public testsupport::ServiciosFalsos {
public:
    Servicios()
    {
        disponibles.insert(int(manager::TServicioPrueba::DialogoInscripcion));
        disponibles.insert(int(manager::TServicioPrueba::Imprimir));
    }
    void Imprimir(manager::ResultadosPrueba &r, QWidget *ventana) override
    {
        manager::TEntornoListados entorno;
        entorno.Cabecera1 = QStringLiteral("Kolvar");
        entorno.Salidas = &salida;
        entorno.Padre = ventana;
        manager::TImpresionPrueba impresion(r, entorno);
        impresion.MostrarDialogo = [](manager::TFrmConfirmaImpresionMangas &) { return true; };
        impresion.Imprimir();
    }
    void LlamarRecogecoches(const QString &nombres) override { llamadas << nombres; }
    SalidaPdf salida;
    QStringList llamadas;
};

// What the commands may change of a driver.
enum Campo { Puntos = 1, Entrada = 2, Resultados = 4, Finales = 8, Mangas = 16 };

// The stored data of every driver of the race, by entry id.
struct Foto {
    bool cerrada = false;
    std::map<int, int> puntos;
    std::map<int, QStringList> entrada, resultados, finales;
    std::map<int, int> mangas, dorsales;

    int Cambios(const Foto &despues, int id) const
    {
        int c = 0;
        // An open race works its points out again at every showing: they are the office's only once it is closed.
        if (cerrada && despues.cerrada && puntos.at(id) != despues.puntos.at(id))
            c |= Puntos;
        c |= entrada.at(id) != despues.entrada.at(id) ? Entrada : 0;
        c |= resultados.at(id) != despues.resultados.at(id) ? Resultados : 0;
        c |= finales.at(id) != despues.finales.at(id) ? Finales : 0;
        c |= mangas.at(id) != despues.mangas.at(id) ? Mangas : 0;
        return c;
    }
};

class ComandosPrueba : public testsupport::PruebaVentana {
protected:
    // Four drivers in heats A (1, 2) and B (3, 4) with a raced run each; final A holds 1, 2 and 3, final B 3 and 4,
    // each raced once. Every driver has laps, club and motor of his own.
    void SetUp() override
    {
        PruebaVentana::SetUp();
        pruebaId = CarreraUnaSerie(QStringLiteral("Open"));
        for (int i = 1; i <= 4; ++i) {
            const QString nombre = QStringLiteral("Piloto %1").arg(i, 2, 10, QLatin1Char('0'));
            const int piloto = int(platform::SqlInsert(
                db(), QStringLiteral("INSERT INTO PILOTO (nombre, Nick, Club, Licencia) VALUES (:n, '', :c, :l)"),
                {{QStringLiteral(":n"), nombre}, {QStringLiteral(":c"), QStringLiteral("Club %1").arg(i)},
                 {QStringLiteral(":l"), QStringLiteral("L-%1").arg(i)}}));
            auto *e = Inscribir(pruebaId, piloto, 1, i <= 2 ? 1 : 2, (i - 1) % 2 + 1);
            e->motor = QStringLiteral("Motor %1").arg(i);
            e->chasis = QStringLiteral("Chasis %1").arg(i);
            e->transponder = QString::number(100 + i);
            e->final = i <= 3 ? 1 : 2;
            e->Grabar(db());
            ids << e->inscripcion_id;
            nombres[e->inscripcion_id] = nombre;
            Fila(e->inscripcion_id, 0, i <= 2 ? 1 : 2, 1, (i - 1) % 2 + 1, 21 - i, 300000 + i * 1000);
        }
        const struct {
            int piloto, final, posicion, vueltas;
        } finales[] = {{1, 1, 1, 30}, {2, 1, 2, 29}, {3, 1, 3, 28}, {4, 2, 1, 25}, {3, 2, 2, 24}};
        for (const auto &f : finales) {
            inscripciones[size_t(f.piloto - 1)]->InsertarFinal(db(), f.final, 0, f.posicion);
            Fila(ids[f.piloto - 1], 1, f.final, 1, f.posicion, f.vueltas, 400000 + f.posicion * 1000);
        }
    }

    Foto Tomar() const
    {
        Foto f;
        f.cerrada = Valor(QStringLiteral("SELECT cerrada FROM PRUEBA")).toInt() != 0;
        for (int id : ids) {
            const platform::SqlBindings b{{QStringLiteral(":i"), id}};
            platform::SqlQuery e(db(), QStringLiteral("SELECT puntos, motor, transponder, final FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"));
            e.Bind(QStringLiteral(":i"), id).Exec();
            if (e.Next()) {
                f.puntos[id] = e.Value(0).toInt();
                f.entrada[id] = {e.Value(1).toString(), e.Value(2).toString()};
                f.finales[id] << QStringLiteral("final %1").arg(e.Value(3).toInt());
            }
            platform::SqlQuery r(db(), QStringLiteral("SELECT tipo_carrera, grupo, numero_carrera, numero_vueltas, descalificado FROM "
                                                      "RESULTADO_CARRERA WHERE inscripcion_id=:i ORDER BY 1, 2, 3"));
            r.Bind(QStringLiteral(":i"), id).Exec();
            while (r.Next())
                f.resultados[id] << QStringLiteral("%1/%2/%3: %4 %5").arg(r.Value(0).toInt()).arg(r.Value(1).toInt())
                                        .arg(r.Value(2).toInt()).arg(r.Value(3).toInt()).arg(r.Value(4).toInt());
            platform::SqlQuery fi(db(), QStringLiteral("SELECT final FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i ORDER BY 1"));
            fi.Bind(QStringLiteral(":i"), id).Exec();
            while (fi.Next())
                f.finales[id] << QString::number(fi.Value(0).toInt());
            f.mangas[id] = Valor(QStringLiteral("SELECT manga FROM INSCRIPCION_MANGA WHERE inscripcion_id=:i AND clasificatoria=1"), b).toInt();
            f.dorsales[id] = Valor(QStringLiteral("SELECT dorsal FROM INSCRIPCION_MANGA WHERE inscripcion_id=:i AND clasificatoria=1"), b).toInt();
        }
        return f;
    }

    int Id(const QString &nombre) const
    {
        for (auto it = nombres.cbegin(); it != nombres.cend(); ++it)
            if (it->second == nombre)
                return it->first;
        return 0;
    }
    // The entries of final n, by the rows of the finals.
    QList<int> EnFinal(int n) const
    {
        QList<int> r;
        for (int id : ids)
            if (Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i AND final=:f"),
                      {{QStringLiteral(":i"), id}, {QStringLiteral(":f"), n}}).toInt() > 0)
                r << id;
        return r;
    }
    int Vueltas(int id, int final) const
    {
        return Valor(QStringLiteral("SELECT numero_vueltas FROM RESULTADO_CARRERA WHERE inscripcion_id=:i AND tipo_carrera=1 AND "
                                    "grupo=:f AND numero_carrera=1"),
                     {{QStringLiteral(":i"), id}, {QStringLiteral(":f"), final}})
            .toInt();
    }
    bool Descalificado(int id, int final) const
    {
        return Valor(QStringLiteral("SELECT descalificado FROM RESULTADO_CARRERA WHERE inscripcion_id=:i AND tipo_carrera=1 AND "
                                    "grupo=:f AND numero_carrera=1"),
                     {{QStringLiteral(":i"), id}, {QStringLiteral(":f"), final}})
                   .toInt() != 0;
    }
    // The final an entry's finals classification row stands for: the one it sits in.
    int FinalDe(int id) const
    {
        return Valor(QStringLiteral("SELECT final FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"), {{QStringLiteral(":i"), id}}).toInt();
    }

    // The tree item whose caption starts with each text of the path in turn.
    QTreeWidgetItem *Item(const QStringList &ruta) const { return NodoArbol(v->TVCarreras, ruta); }
    // The node as a user looks at it: clicked unless it already is the one shown.
    bool Mostrar(const QStringList &ruta) const { return MostrarNodo(v->TVCarreras, ruta); }
    int ColumnaDetalle(const QString &titulo) const { return ColumnaDeTitulo(v->LVDetalle, titulo); }
    // The row of the preferred driver, else the last one shown, alone selected and current; its driver's name.
    QString Elegir(const QString &preferido) const
    {
        const int c = ColumnaDetalle(QStringLiteral("Piloto"));
        QTreeWidgetItem *elegido = nullptr;
        for (int i = 0; c >= 0 && i < v->LVDetalle->topLevelItemCount(); ++i)
            if (!elegido || v->LVDetalle->topLevelItem(i)->text(c) == preferido)
                elegido = v->LVDetalle->topLevelItem(i);
        v->LVDetalle->clearSelection();
        if (!elegido)
            return {};
        v->LVDetalle->setCurrentItem(elegido);
        elegido->setSelected(true);
        return elegido->text(c);
    }
    QAction *Accion(const char *nombre) const { return v->findChild<QAction *>(QString::fromLatin1(nombre)); }
    // The sub-item of a final's menu ("Pasarafinal1", "Aadirafinal1") that names the target.
    QAction *Destino(const char *menu, const QString &final) const
    {
        QMenu *m = Accion(menu)->menu();
        Q_EMIT m->aboutToShow();
        for (QAction *a : m->actions())
            if (a->text().startsWith(final))
                return a;
        return nullptr;
    }

    // The finals classification, when shown, shows what is stored: each driver's laps in the final he sits in, and
    // red for a disqualified result.
    void VistaAlDia() const
    {
        if (v->TVCarreras->currentItem() != Item({QStringLiteral("Finales")}) || v->LVDetalle->topLevelItemCount() == 0)
            return;
        const int piloto = ColumnaDetalle(QStringLiteral("Piloto")), vueltas = ColumnaDetalle(QStringLiteral("Vueltas"));
        ASSERT_GE(piloto, 0);
        ASSERT_GE(vueltas, 0);
        EXPECT_EQ(v->LVDetalle->topLevelItemCount(), Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA")));
        for (int i = 0; i < v->LVDetalle->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *fila = v->LVDetalle->topLevelItem(i);
            const int id = Id(fila->text(piloto));
            ASSERT_GT(id, 0) << fila->text(piloto).toStdString();
            const int final = FinalDe(id);
            EXPECT_EQ(fila->text(vueltas).toInt(), Vueltas(id, final)) << fila->text(piloto).toStdString();
            EXPECT_EQ(fila->background(0).color() == QColor(Qt::red), Descalificado(id, final)) << fila->text(piloto).toStdString();
        }
    }

    struct Comando {
        const char *nombre;
        // Acts on a row of the preferred driver, checks its own effect, and says whose data it may change and how.
        std::function<void(ComandosPrueba &, const QString &preferido, int paso, int &elegido, int &campos)> hacer;
    };
    static std::vector<Comando> Comandos();
    // The chosen entry of the fuller final goes to the other one through the menu entry `accion`; it stays in its
    // own final only when it is added.
    static std::function<void(ComandosPrueba &, const QString &, int, int &, int &)> OtraFinal(const char *accion,
                                                                                            bool sigueEnOrigen,
                                                                                            int tocados)
    {
        return [accion, sigueEnOrigen, tocados](ComandosPrueba &w, const QString &preferido, int, int &elegido,
                                                int &campos) {
            const bool deA = w.EnFinal(1).size() >= w.EnFinal(2).size();
            const int origen = deA ? 1 : 2, destino = deA ? 2 : 1;
            if (!w.Mostrar({QStringLiteral("Finales"), deA ? QStringLiteral("Final A") : QStringLiteral("Final B")}))
                return;
            elegido = w.Id(w.Elegir(preferido));
            const bool cerrada = w.Tomar().cerrada;
            w.v->PopupCarreraPopup();
            if (QAction *a = w.Destino(accion, deA ? QStringLiteral("Final B") : QStringLiteral("Final A")))
                a->trigger();
            if (!cerrada && elegido) {
                EXPECT_TRUE(w.EnFinal(destino).contains(elegido)) << w.nombres[elegido].toStdString();
                EXPECT_EQ(w.EnFinal(origen).contains(elegido), sigueEnOrigen) << w.nombres[elegido].toStdString();
            }
            campos = tocados;
        };
    }

    int pruebaId = 0;
    QList<int> ids;
    std::map<int, QString> nombres;
    Servicios servicios_;
    std::unique_ptr<TFrmPrueba> v;
    testsupport::TempDir carpeta;
};

std::vector<ComandosPrueba::Comando> ComandosPrueba::Comandos()
{
    using W = ComandosPrueba;
    return {
        {"Cerrar",
         [](W &w, const QString &, int, int &, int &) {
             const bool antes = w.Tomar().cerrada;
             w.v->BtnFinPruebaClick();
             EXPECT_NE(w.Tomar().cerrada, antes);
         }},
        {"Editar puntos",
         [](W &w, const QString &preferido, int paso, int &elegido, int &campos) {
             w.Mostrar({QStringLiteral("Finales")});
             const QString nombre = w.Elegir(preferido);
             elegido = w.Id(nombre);
             const bool cerrada = w.Tomar().cerrada;
             bool pedido = false;
             w.v->PedirPuntos = [&](const QString &titulo, const QString &) -> std::optional<QString> {
                 pedido = true;
                 EXPECT_EQ(titulo, QStringLiteral("Nueva puntuación para ") + nombre);
                 return QString::number(100 + paso);
             };
             w.v->PopupCarreraPopup();
             QAction *a = w.Accion("Editarpuntos1");
             EXPECT_EQ(a->isEnabled(), cerrada) << "points are the office's on a closed race only";
             if (a->isEnabled())
                 a->trigger();
             else
                 w.v->Editarpuntos1Click();
             if (cerrada) {
                 EXPECT_EQ(w.Tomar().puntos.at(elegido), 100 + paso) << nombre.toStdString();
                 campos = Puntos;
             } else {
                 EXPECT_FALSE(pedido);
             }
         }},
        {"Descalificar",
         [](W &w, const QString &preferido, int, int &elegido, int &campos) {
             w.Mostrar({QStringLiteral("Finales")});
             elegido = w.Id(w.Elegir(preferido));
             const int final = w.FinalDe(elegido);
             const bool antes = w.Descalificado(elegido, final), cerrada = w.Tomar().cerrada;
             w.v->PopupCarreraPopup();
             w.Accion("DescalificarCalificar1")->trigger();
             if (!cerrada && w.Vueltas(elegido, final) > 0) {
                 EXPECT_NE(w.Descalificado(elegido, final), antes) << w.nombres[elegido].toStdString();
             }
             campos = Resultados;
         }},
        {"Editar resultado",
         [](W &w, const QString &preferido, int paso, int &elegido, int &campos) {
             if (!w.Mostrar({QStringLiteral("Finales"), QStringLiteral("Final A"), QStringLiteral("Serie 1")}))
                 return;
             elegido = w.Id(w.Elegir(preferido));
             if (elegido == 0)
                 return;
             const bool cerrada = w.Tomar().cerrada;
             int visto = 0;
             w.servicios_.editarResultado = [&](manager::TResultadoCarrera &r) {
                 visto = r.inscripcion_id;
                 r.numero_vueltas = 40 + paso;
             };
             w.v->PopupCarreraPopup();
             w.Accion("Editarresultado1")->trigger();
             if (!cerrada) {
                 EXPECT_EQ(visto, elegido) << w.nombres[elegido].toStdString();
                 EXPECT_EQ(w.Vueltas(elegido, 1), 40 + paso) << w.nombres[elegido].toStdString();
             }
             campos = Resultados;
         }},
        {"Exportar HFAY",
         [](W &w, const QString &, int paso, int &, int &) {
             const QString fichero = w.carpeta.file(QStringLiteral("hfay%1.txt").arg(paso));
             w.v->ExportarHFAY(fichero);
             const QStringList lineas = platform::LoadTextLines(fichero);
             EXPECT_EQ(lineas.size(), 4);
             for (const QString &l : lineas) {
                 const QStringList c = l.split(QLatin1Char(','));
                 ASSERT_EQ(c.size(), 7) << l.toStdString();
                 const int id = w.Id(c[0].mid(1).chopped(1));
                 ASSERT_GT(id, 0) << l.toStdString();
                 EXPECT_EQ(c[1].toInt(), w.Vueltas(id, w.FinalDe(id))) << l.toStdString();
                 EXPECT_EQ(c[3], QStringLiteral("\"Club %1\"").arg(w.ids.indexOf(id) + 1)) << l.toStdString();
                 EXPECT_EQ(c[5], QStringLiteral("\"%1\"").arg(w.Tomar().entrada.at(id).value(0))) << l.toStdString();
             }
         }},
        {"Actualizar", [](W &w, const QString &, int, int &, int &) { w.v->BtnActualizarVistaCarreraClick(); }},
        {"Update:",
         [](W &w, const QString &, int, int &, int &) {
             w.v->ActualizarSerie(int(w.Count(QStringLiteral("SELECT carrera_id FROM CARRERA WHERE tipo_carrera=1 AND grupo=1 AND "
                                                              "numero_carrera=1"))));
         }},
        {"Regenerar JSON", [](W &w, const QString &, int, int &, int &) { w.v->RegenerarJsonCarrera(); }},
        {"Imprimir", [](W &w, const QString &, int, int &, int &) { w.v->BtnImprimirClick(); }},
        {"Ordenar",
         [](W &w, const QString &, int, int &, int &) {
             if (w.Mostrar({QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga A")}))
                 w.Accion("Ordenarporclasificacin1")->trigger();
         }},
        {"Arrastrar en la manga",
         [](W &w, const QString &preferido, int, int &elegido, int &) {
             if (!w.Mostrar({QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga A")}) ||
                 w.v->LVDetalle->topLevelItemCount() < 2)
                 return;
             elegido = w.Id(w.Elegir(preferido));
             const bool cerrada = w.Tomar().cerrada;
             w.v->SoltarEnDetalle(0);
             if (!cerrada) {
                 EXPECT_EQ(w.Tomar().dorsales.at(elegido), 1) << w.nombres[elegido].toStdString();
             }
         }},
        {"Arrastrar a otra manga",
         [](W &w, const QString &preferido, int, int &elegido, int &campos) {
             const Foto antes = w.Tomar();
             int enA = 0;
             for (const auto &[id, manga] : antes.mangas)
                 enA += manga == 1 ? 1 : 0;
             const QString origen = enA >= 2 ? QStringLiteral("Manga A") : QStringLiteral("Manga B");
             const QString destino = enA >= 2 ? QStringLiteral("Manga B") : QStringLiteral("Manga A");
             if (!w.Mostrar({QStringLiteral("Mangas Clasificatorias"), origen}))
                 return;
             elegido = w.Id(w.Elegir(preferido));
             w.v->SoltarEnArbol(w.Item({QStringLiteral("Mangas Clasificatorias"), destino}));
             if (!antes.cerrada && elegido) {
                 EXPECT_EQ(w.Tomar().mangas.at(elegido), enA >= 2 ? 2 : 1) << w.nombres[elegido].toStdString();
             }
             campos = Mangas;
         }},
        {"Pasar a final",
         OtraFinal("Pasarafinal1", false, Finales | Resultados)},
        {"Añadir a final",
         OtraFinal("Aadirafinal1", true, Finales)},
        {"Eliminar de final",
         [](W &w, const QString &preferido, int, int &elegido, int &campos) {
             const bool enA = w.EnFinal(1).size() >= w.EnFinal(2).size();
             const int final = enA ? 1 : 2;
             if (!w.Mostrar({QStringLiteral("Finales"), enA ? QStringLiteral("Final A") : QStringLiteral("Final B")}))
                 return;
             elegido = w.Id(w.Elegir(preferido));
             const bool cerrada = w.Tomar().cerrada;
             const bool enDos = w.EnFinal(1).contains(elegido) && w.EnFinal(2).contains(elegido);
             w.v->PopupCarreraPopup();
             w.Accion("Eliminardefinal1")->trigger();
             if (!cerrada && elegido) {
                 EXPECT_EQ(w.EnFinal(final).contains(elegido), !enDos) << w.nombres[elegido].toStdString();
             }
             campos = Finales | Resultados;
         }},
        {"Ver inscripción",
         [](W &w, const QString &preferido, int paso, int &elegido, int &campos) {
             if (!w.Mostrar({QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga B")}))
                 return;
             elegido = w.Id(w.Elegir(preferido));
             int visto = 0;
             w.servicios_.editar = [&](manager::TInscripcion &e) {
                 visto = e.inscripcion_id;
                 e.motor = QStringLiteral("Motor %1").arg(paso);
             };
             w.v->DetallesInscripcin1Click();
             if (elegido) {
                 EXPECT_EQ(visto, elegido);
                 EXPECT_EQ(w.Tomar().entrada.at(elegido).value(0), QStringLiteral("Motor %1").arg(paso));
             }
             campos = Entrada;
         }},
        {"Llamar a recogecoches",
         [](W &w, const QString &preferido, int, int &, int &) {
             if (!w.Mostrar({QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga A")}))
                 return;
             const QString nombre = w.Elegir(preferido);
             const bool cerrada = w.Tomar().cerrada;
             w.servicios_.llamadas.clear();
             w.Accion("Llamararecogecoches1")->trigger();
             if (!cerrada && !nombre.isEmpty()) {
                 EXPECT_EQ(w.servicios_.llamadas, QStringList{nombre + QLatin1Char('.')});
             }
         }},
    };
}

// Every command after every other, in one window: each ordered pair starts from the state its first command acts in
// ("Editar puntos" on a closed race, the others on an open one; "Cerrar" from the state the second command wants
// after it), and the second command runs before the events of the first are handed out, on what the first left on
// screen. Then the window rebuilds what it shows.
TEST_F(ComandosPrueba, EveryCommandAfterEveryOtherActsOnItsOwnRow)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    v->PageControl1->setCurrentIndex(2);
    testsupport::ScriptedPrompt respuestas;  // every question: its first button, "Yes"
    const std::vector<Comando> comandos = Comandos();
    auto cerradaPara = [](const Comando &c) { return std::string(c.nombre) == "Editar puntos"; };
    int paso = 0;
    for (const Comando &a : comandos)
        for (const Comando &b : comandos) {
            SCOPED_TRACE(std::string(a.nombre) + " then " + b.nombre);
            const bool cerrada = std::string(a.nombre) == "Cerrar" ? !cerradaPara(b) : cerradaPara(a);
            if (Tomar().cerrada != cerrada)
                v->BtnFinPruebaClick();
            QCoreApplication::processEvents();
            ASSERT_EQ(Tomar().cerrada, cerrada);
            for (const Comando *c : {&a, &b}) {
                const Foto antes = Tomar();
                const qsizetype avisos = respuestas.shown.size();
                int elegido = 0, campos = 0;
                c->hacer(*this, nombres[ids[paso % 4]], paso, elegido, campos);
                ++paso;
                const Foto despues = Tomar();
                for (int id : ids) {
                    const int cambios = antes.Cambios(despues, id);
                    EXPECT_EQ(cambios & ~(id == elegido ? campos : 0), 0)
                        << c->nombre << ": " << nombres[id].toStdString() << " changed (" << cambios
                        << "); the row acted on was " << (elegido ? nombres[elegido].toStdString() : std::string("none"));
                }
                for (qsizetype i = avisos; i < respuestas.shown.size(); ++i)
                    EXPECT_NE(respuestas.shown[i].kind, platform::PromptKind::Error) << respuestas.shown[i].text.toStdString();
            }
            QCoreApplication::processEvents();
            VistaAlDia();
            if (HasFailure())
                return;
        }
}

// Closing counts every run with results as done, also runs the timing program never ended (typed in by hand):
// the tree shows their ticks at once, not only when the window opens again.
TEST_F(ComandosPrueba, ClosingTicksEveryRunWithResults)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    v->PageControl1->setCurrentIndex(2);
    ASSERT_TRUE(Mostrar({QStringLiteral("Finales")}));
    platform::SqlExec(datos->DB(), QStringLiteral("UPDATE CARRERA SET fecha_fin=NULL"));
    testsupport::ScriptedPrompt respuestas;
    v->BtnFinPruebaClick();
    ASSERT_TRUE(Tomar().cerrada);
    int series = 0;
    for (QTreeWidgetItemIterator it(v->TVCarreras); *it; ++it)
        if ((*it)->text(0).startsWith(QStringLiteral("Serie"))) {
            ++series;
            EXPECT_EQ((*it)->icon(0).cacheKey(), manager::IconoHecho().cacheKey()) << (*it)->parent()->text(0).toStdString();
        }
    EXPECT_GT(series, 0);
}

// The export of the finals classification says so in words of the language shown; only its format's name, which
// the file's readers know it by, stays the same everywhere.
TEST_F(ComandosPrueba, TheFinalsExportIsNamedInTheLanguageShown)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    testsupport::CambioIdioma idioma(v.get());
    const struct {
        const char *idioma, *texto;
    } casos[] = {{"es", "Exportar clasificación de finales (HFAY)"},
                 {"de_DE", "Wertung der Finale exportieren (HFAY)"},
                 {"en_US", "Export finals classification (HFAY)"},
                 {"ja_JP", "決勝の順位をエクスポート (HFAY)"}};
    for (const auto &c : casos) {
        ASSERT_TRUE(idioma.Cambiar(QString::fromLatin1(c.idioma)));
        v->PopupCarreraPopup();
        ASSERT_TRUE(Accion("ExportarHFAY1"));
        EXPECT_EQ(Accion("ExportarHFAY1")->text(), QString::fromUtf8(c.texto)) << c.idioma;
    }
}

// The close button says what it does: "Reabrir" on a closed race, "Cerrar" again once reopened, its tip without the
// menu's ampersand, in the language of the moment.
TEST_F(ComandosPrueba, TheCloseButtonOfAClosedRaceReopensIt)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    testsupport::ScriptedPrompt respuestas;
    testsupport::CambioIdioma idioma(v.get());
    const auto boton = [this] { return QStringList{v->BtnFinPrueba->text(), v->BtnFinPrueba->toolTip()}; };
    const struct {
        const char *idioma;
        QStringList abierta, cerrada;
    } casos[] = {
        {"es", {QStringLiteral("Cerrar"), QStringLiteral("Finalizar la prueba")},
         {QStringLiteral("Reabrir"), QStringLiteral("Reabrir la prueba")}},
        {"fr_FR", {QStringLiteral("Fermer"), QStringLiteral("Terminer l'épreuve")},
         {QStringLiteral("Rouvrir"), QStringLiteral("Rouvrir l'épreuve")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.idioma);
        ASSERT_TRUE(idioma.Cambiar(QString::fromLatin1(c.idioma)));
        EXPECT_EQ(boton(), c.abierta);
        v->BtnFinPruebaClick();
        ASSERT_TRUE(Tomar().cerrada);
        EXPECT_EQ(boton(), c.cerrada);
        // A language switch while closed keeps the button's meaning.
        idioma.Cambiar(QStringLiteral("es"));
        idioma.Cambiar(QString::fromLatin1(c.idioma));
        EXPECT_EQ(boton(), c.cerrada);
        v->BtnFinPruebaClick();
        ASSERT_FALSE(Tomar().cerrada);
        EXPECT_EQ(boton(), c.abierta);
    }
}

// The office closes the race and, on the finals classification it is left with, gives three drivers their points
// and exports the HFAY file: each value lands on the driver of its row.
TEST_F(ComandosPrueba, AfterClosingPointsAndTheHfayFileLandOnEachRowsDriver)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    v->PageControl1->setCurrentIndex(2);
    ASSERT_TRUE(Mostrar({QStringLiteral("Finales")}));
    testsupport::ScriptedPrompt respuestas;
    v->BtnFinPruebaClick();
    ASSERT_TRUE(Tomar().cerrada);
    const std::map<QString, int> puntos{{QStringLiteral("Piloto 02"), 25}, {QStringLiteral("Piloto 04"), 18}, {QStringLiteral("Piloto 01"), 15}};
    const int antes03 = Tomar().puntos.at(Id(QStringLiteral("Piloto 03")));
    for (const auto &[nombre, valor] : puntos) {
        ASSERT_EQ(Elegir(nombre), nombre);
        v->PedirPuntos = [valor = valor](const QString &, const QString &) -> std::optional<QString> { return QString::number(valor); };
        v->PopupCarreraPopup();
        Accion("Editarpuntos1")->trigger();
    }
    const Foto despues = Tomar();
    for (const auto &[nombre, valor] : puntos)
        EXPECT_EQ(despues.puntos.at(Id(nombre)), valor) << nombre.toStdString();
    EXPECT_EQ(despues.puntos.at(Id(QStringLiteral("Piloto 03"))), antes03);
    // The classification shows them on the same rows.
    const int piloto = ColumnaDetalle(QStringLiteral("Piloto")), columnaPuntos = ColumnaDetalle(QStringLiteral("Puntos"));
    for (int i = 0; i < v->LVDetalle->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *fila = v->LVDetalle->topLevelItem(i);
        EXPECT_EQ(fila->text(columnaPuntos).toInt(), despues.puntos.at(Id(fila->text(piloto)))) << fila->text(piloto).toStdString();
    }

    const QString fichero = carpeta.file(QStringLiteral("hfay.txt"));
    v->ExportarHFAY(fichero);
    EXPECT_EQ(platform::LoadTextLines(fichero),
              (QStringList{QStringLiteral("\"Piloto 01\",30,\"06:41.000\",\"Club 1\",\"Chasis 1\",\"Motor 1\",\"\""),
                           QStringLiteral("\"Piloto 02\",29,\"06:42.000\",\"Club 2\",\"Chasis 2\",\"Motor 2\",\"\""),
                           QStringLiteral("\"Piloto 03\",28,\"06:43.000\",\"Club 3\",\"Chasis 3\",\"Motor 3\",\"\""),
                           QStringLiteral("\"Piloto 04\",25,\"06:41.000\",\"Club 4\",\"Chasis 4\",\"Motor 4\",\"\"")}));
    EXPECT_TRUE(respuestas.shown.size() == 1) << "only the question of closing";
}

// "Editar puntos" is offered on a closed race only (an open one works its points out again at every showing), and its
// handler refuses an open race too.
TEST_F(ComandosPrueba, EditarPuntosActsOnlyOnAClosedRace)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    v->PageControl1->setCurrentIndex(2);
    ASSERT_TRUE(Mostrar({QStringLiteral("Finales")}));
    ASSERT_EQ(Elegir(QStringLiteral("Piloto 02")), QStringLiteral("Piloto 02"));
    bool pedido = false;
    v->PedirPuntos = [&pedido](const QString &, const QString &) -> std::optional<QString> {
        pedido = true;
        return QStringLiteral("77");
    };
    v->PopupCarreraPopup();
    QAction *editar = Accion("Editarpuntos1");
    EXPECT_TRUE(editar->isVisible());
    EXPECT_FALSE(editar->isEnabled());
    const Foto antes = Tomar();
    v->Editarpuntos1Click();
    EXPECT_FALSE(pedido);
    EXPECT_EQ(Tomar().puntos, antes.puntos);

    testsupport::ScriptedPrompt respuestas;
    v->BtnFinPruebaClick();
    ASSERT_EQ(Elegir(QStringLiteral("Piloto 02")), QStringLiteral("Piloto 02"));
    v->PopupCarreraPopup();
    EXPECT_TRUE(editar->isEnabled());
    editar->trigger();
    EXPECT_TRUE(pedido);
    EXPECT_EQ(Tomar().puntos.at(Id(QStringLiteral("Piloto 02"))), 77);
}

// The timing program reports a run ("Update:") while a command's question or dialog is open: the window reads the
// race again under the command, which then acts on the driver and heat it was given.
TEST_F(ComandosPrueba, AnUpdateWhileACommandAsksLeavesItsDriverAndHeat)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    v->PageControl1->setCurrentIndex(2);
    for (const char *codigo : {"X", "Y", "Z"})
        platform::SqlExec(db(), QStringLiteral("INSERT INTO TRANSPONDER_CLUB (transponder) VALUES (:t)"),
                          {{QStringLiteral(":t"), QString::fromLatin1(codigo)}});
    auto actualizar = [this] { v->ActualizarSerie(0); };
    // Questions are answered "Yes" once the update is in.
    const platform::PromptHandler anterior = platform::SetPromptHandler([&actualizar](const platform::PromptRequest &r) {
        if (r.kind == platform::PromptKind::Question || r.kind == platform::PromptKind::Warning)
            actualizar();
        return r.buttons.isEmpty() ? Button::None : r.buttons.first();
    });
    const auto restaurar = qScopeGuard([&anterior] { platform::SetPromptHandler(anterior); });
    struct Caso {
        const char *nombre;
        std::function<void()> hacer;
        std::function<void(const Foto &antes)> comprobar;
    } casos[] = {
        {"Editar puntos",
         [this, &actualizar] {
             v->BtnFinPruebaClick();
             Mostrar({QStringLiteral("Finales")});
             Elegir(QStringLiteral("Piloto 03"));
             v->PedirPuntos = [&actualizar](const QString &, const QString &) -> std::optional<QString> {
                 actualizar();
                 return QStringLiteral("31");
             };
             v->Editarpuntos1Click();
         },
         [this](const Foto &) {
             EXPECT_EQ(Tomar().puntos.at(Id(QStringLiteral("Piloto 03"))), 31);
             v->BtnFinPruebaClick();  // open again for the others
         }},
        {"Editar resultado",
         [this, &actualizar] {
             Mostrar({QStringLiteral("Finales"), QStringLiteral("Final A"), QStringLiteral("Serie 1")});
             Elegir(QStringLiteral("Piloto 02"));
             servicios_.editarResultado = [&actualizar](manager::TResultadoCarrera &r) {
                 actualizar();
                 r.numero_vueltas = 33;
             };
             v->Editarresultado1Click();
         },
         [this](const Foto &) { EXPECT_EQ(Vueltas(Id(QStringLiteral("Piloto 02")), 1), 33); }},
        {"Ver inscripción",
         [this, &actualizar] {
             Mostrar({QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga B")});
             Elegir(QStringLiteral("Piloto 04"));
             servicios_.editar = [&actualizar](manager::TInscripcion &e) {
                 actualizar();
                 e.motor = QStringLiteral("Motor nuevo");
             };
             v->DetallesInscripcin1Click();
         },
         [this](const Foto &) {
             EXPECT_EQ(Tomar().entrada.at(Id(QStringLiteral("Piloto 04"))).value(0), QStringLiteral("Motor nuevo"));
         }},
        {"Asignar transponders",
         [this] {
             Mostrar({QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga A")});
             v->Asignartransponderspororden1Click();
         },
         [this](const Foto &antes) {
             const Foto despues = Tomar();
             for (const char *n : {"Piloto 01", "Piloto 02"})
                 EXPECT_NE(despues.entrada.at(Id(QString::fromLatin1(n))).value(1), antes.entrada.at(Id(QString::fromLatin1(n))).value(1)) << n;
             for (const char *n : {"Piloto 03", "Piloto 04"})
                 EXPECT_EQ(despues.entrada.at(Id(QString::fromLatin1(n))), antes.entrada.at(Id(QString::fromLatin1(n)))) << n;
         }},
        {"Eliminar de final",
         [this] {
             Mostrar({QStringLiteral("Finales"), QStringLiteral("Final B")});
             Elegir(QStringLiteral("Piloto 03"));
             v->Eliminardefinal1Click();
         },
         [this](const Foto &) {
             EXPECT_EQ(EnFinal(2), QList<int>{Id(QStringLiteral("Piloto 04"))});
             EXPECT_EQ(EnFinal(1).size(), 3);
         }},
        {"Pasar a final",
         [this] {
             Mostrar({QStringLiteral("Finales"), QStringLiteral("Final A")});
             Elegir(QStringLiteral("Piloto 01"));
             v->PopupCarreraPopup();
             Destino("Pasarafinal1", QStringLiteral("Final B"))->trigger();
         },
         [this](const Foto &) {
             EXPECT_FALSE(EnFinal(1).contains(Id(QStringLiteral("Piloto 01"))));
             EXPECT_TRUE(EnFinal(2).contains(Id(QStringLiteral("Piloto 01"))));
             EXPECT_EQ(EnFinal(1).size(), 2);
         }},
        {"Eliminar inscripción",
         [this] {
             v->PageControl1->setCurrentIndex(1);
             for (int i = 0; i < v->LVInscripcion->topLevelItemCount(); ++i)
                 v->LVInscripcion->topLevelItem(i)->setSelected(v->LVInscripcion->topLevelItem(i)->text(3) == QStringLiteral("Piloto 04"));
             v->BtnBorrarClick();
             v->PageControl1->setCurrentIndex(2);
         },
         [this](const Foto &) {
             EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA")), 3);
             EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"),
                               {{QStringLiteral(":i"), ids[3]}}),
                       0);
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const Foto antes = Tomar();
        c.hacer();
        c.comprobar(antes);
        QCoreApplication::processEvents();
        VistaAlDia();
    }
}

// An "Update:" that comes while a dialog of the program is open (a question, the result dialog, a print preview, all
// of which may be in the middle of a command that holds the race's heats and lists) writes the run's file at once,
// and reads the race again once the dialog is closed.
TEST_F(ComandosPrueba, AnUpdateWhileADialogIsOpenReadsTheRaceAgainOnceItIsClosed)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    v->PageControl1->setCurrentIndex(2);
    ASSERT_TRUE(Mostrar({QStringLiteral("Finales")}));
    const int carrera = int(Count(QStringLiteral("SELECT carrera_id FROM CARRERA WHERE tipo_carrera=1 AND grupo=1 AND numero_carrera=1")));
    const QString json = QDir(v->RutaCarpetaPrueba(false)).filePath(QStringLiteral("%1.json").arg(carrera));
    QFile::remove(json);
    const int arbol = v->Resultados().VersionArbol();
    int arbolConDialogo = -1;
    bool jsonConDialogo = false;
    QDialog dialogo(v.get());
    testsupport::ModalAnswer respuestas;
    respuestas.Then([&](QDialog &d) {
        v->ActualizarSerie(carrera);
        arbolConDialogo = v->Resultados().VersionArbol();
        jsonConDialogo = QFile::exists(json);
        d.accept();
    });
    dialogo.exec();
    EXPECT_EQ(arbolConDialogo, arbol) << "nothing is read again under the dialog";
    EXPECT_TRUE(jsonConDialogo);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return v->Resultados().VersionArbol() != arbol; }));
    EXPECT_EQ(v->TVCarreras->currentItem(), Item({QStringLiteral("Finales")}));
}

// The diploma run reads the race into lists of its own: the finals classification in the order the window shows it,
// while the window's lists and rows stay as they are.
TEST_F(ComandosPrueba, TheDiplomaRunReadsItsOwnListsInTheOrderTheWindowShows)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    v->PageControl1->setCurrentIndex(2);
    ASSERT_TRUE(Mostrar({QStringLiteral("Finales")}));
    const int piloto = ColumnaDetalle(QStringLiteral("Piloto"));
    QStringList mostrados;
    for (int i = 0; i < v->LVDetalle->topLevelItemCount(); ++i)
        mostrados << v->LVDetalle->topLevelItem(i)->text(piloto);
    const manager::ResultadosPrueba &r = v->Resultados();
    const int lista = r.VersionLista(r.CodigoLista(&r.ClasificacionFinales));
    const manager::TResultadoCarrera *primero = r.ClasificacionFinales[0];

    manager::ResultadosPrueba diplomas(*datos, pruebaId);
    diplomas.CargarClasificaciones();
    QStringList leidos;
    for (const auto &x : diplomas.ClasificacionFinales.Items)
        leidos << x->nombre;
    EXPECT_EQ(leidos, mostrados);
    EXPECT_EQ(diplomas.Inscripciones.size(), 4);
    EXPECT_EQ(r.VersionLista(r.CodigoLista(&r.ClasificacionFinales)), lista);
    EXPECT_EQ(r.ClasificacionFinales[0], primero);
}

// In every language, the menu of the race page shows each entry with a key of its own on a heat, a final, a run of a
// final and the finals classification, a row chosen; so does the entries' menu. The node is chosen in Spanish, then
// the language switched, as on an open window. Spanish, the source, is left out: its texts are the system's own.
TEST_F(ComandosPrueba, EveryLanguageGivesEachEntryOfTheMenusAKeyOfItsOwn)
{
    v = std::make_unique<TFrmPrueba>(*datos, pruebaId, &servicios_);
    v->PageControl1->setCurrentIndex(2);
    const auto espanol = qScopeGuard([] { testsupport::SwitchLanguage(QStringLiteral("es")); });
    const struct {
        QStringList nodo;
        const char *entrada;  // what that node's menu offers of its own
    } vistas[] = {
        {{QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga A")}, "Pasaramanga1"},
        {{QStringLiteral("Finales"), QStringLiteral("Final A")}, "Eliminardefinal1"},
        {{QStringLiteral("Finales"), QStringLiteral("Final A"), QStringLiteral("Serie 1")}, "Aplicarpromociones1"},
        {{QStringLiteral("Finales")}, "Editarpuntos1"},
    };
    for (const QString &idioma : testsupport::BuiltInLanguages()) {
        SCOPED_TRACE(idioma.toStdString());
        for (const auto &vista : vistas) {
            SCOPED_TRACE(vista.nodo.join(QLatin1Char('/')).toStdString());
            testsupport::SwitchLanguage(QStringLiteral("es"));
            ASSERT_TRUE(Mostrar(vista.nodo));
            ASSERT_FALSE(Elegir(QStringLiteral("Piloto 03")).isEmpty());
            testsupport::SwitchLanguage(idioma);
            v->PopupCarreraPopup();
            EXPECT_EQ(testsupport::SharedKeys(v->PopupCarrera), QStringList());
            EXPECT_TRUE(Accion(vista.entrada)->isVisible());
        }
        v->ActualizarEstadoComandos();
        EXPECT_EQ(testsupport::SharedKeys(v->PopupMenu1), QStringList());
    }
}

}  // namespace
