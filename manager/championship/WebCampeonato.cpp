#include "WebCampeonato.h"

#include "ClasificacionCampeonato.h"
#include "CursorEspera.h"
#include "ManagerGlobal.h"
#include "TextEscape.h"
#include "TextFile.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "uPrueba.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace manager {

namespace {

const QString kFinLinea = QStringLiteral("\r\n");
const QString kPlaceholder = QStringLiteral("<CHAMPIONSHIP_NAME>");

QString Html(const QString &texto) { return timing::EscaparHTML(texto); }
QString Json(const QString &texto) { return timing::EscaparJSON(texto); }

// Every line followed by CR LF, as UTF-8 without byte order mark.
void GrabarLineas(const QString &fichero, const QStringList &lineas)
{
    GrabarTextoFichero(fichero, lineas.join(kFinLinea) + kFinLinea, true);
}

// Copies a shipped file into a folder unless a file of that name is already there.
void CopiarSiFalta(const QString &origen, const QString &destino)
{
    if (QFileInfo::exists(destino) || !QFileInfo(origen).isFile())
        return;
    QDir().mkpath(QFileInfo(destino).absolutePath());
    QFile::copy(origen, destino);
}

}  // namespace

const QStringList &FicherosWebDatos()
{
    static const QStringList ficheros{QStringLiteral("index.html"), QStringLiteral("carreras.html"),
                                      QStringLiteral("Titulo.dat"), QStringLiteral("kolvar.css"),
                                      QStringLiteral("arbol.js")};
    return ficheros;
}

QString TWebCampeonato::CarpetaCampeonato() const { return campeonato_.CarpetaEn(datos_.Carpeta()); }

bool TWebCampeonato::HayCarpetaClase() const
{
    const QString clase = CarpetaDeNombre(datos_.Carpeta(), NombreClaseDe(campeonato_.clase_id));
    return !clase.isEmpty() && QFileInfo(clase).isDir() && !CarpetaCampeonato().isEmpty();
}

void TWebCampeonato::CopiarFicheroWeb(const QString &nombre) const
{
    CopiarSiFalta(QDir(datos_.Carpeta()).filePath(nombre), QDir(CarpetaCampeonato()).filePath(nombre));
}

QStringList TWebCampeonato::LineasTitulo(const QStringList &plantilla) const
{
    QStringList lineas;
    for (QString linea : plantilla) {
        const qsizetype i = linea.indexOf(kPlaceholder);
        if (i >= 0)
            linea.replace(i, kPlaceholder.size(), Html(campeonato_.NombreCompleto()));
        lineas << linea;
    }
    return lineas;
}

void TWebCampeonato::GenerarTitulo() const
{
    // A missing template or a failed write leaves no title page; nothing is reported.
    try {
        const QStringList plantilla = platform::LoadTextLines(QDir(datos_.Carpeta()).filePath(QStringLiteral("Titulo.dat")));
        GrabarLineas(QDir(CarpetaCampeonato()).filePath(QStringLiteral("titulo.html")), LineasTitulo(plantilla));
    } catch (const std::exception &) {
    }
}

QStringList TWebCampeonato::LineasCarreras(const QList<TPruebaLista> &pruebas) const
{
    QStringList l{QStringLiteral("USETEXTLINKS = 10"), QStringLiteral("STARTALLOPEN = 0"), QStringLiteral("ICONPATH = '../../'"),
                  QStringLiteral("foldersTree = gFld(\"<i><b>") + platform::Translate("Clasificación") +
                      QStringLiteral("</b></i>\", \"clasificacion.html\")"),
                  QStringLiteral("foldersTree.treeID = \"Frameset\"")};
    for (const TPruebaLista &p : pruebas) {
        TPrueba prueba(datos_, &campeonato_);
        prueba.prueba_id = p.pruebaId;
        if (prueba.Cargar())
            prueba.ArbolResultados(l);
    }
    return l;
}

bool TWebCampeonato::GenerarWeb(const QList<TPruebaLista> &pruebas)
{
    if (!HayCarpetaClase())
        return false;
    CursorEspera cursor;
    const QString carpeta = CarpetaCampeonato();
    QDir().mkpath(carpeta);
    for (const QString &f : FicherosWebDatos())
        CopiarSiFalta(QDir(datos_.CarpetaRecursos()).filePath(f), QDir(datos_.Carpeta()).filePath(f));
    CopiarFicheroWeb(QStringLiteral("index.html"));
    CopiarFicheroWeb(QStringLiteral("carreras.html"));
    GenerarTitulo();
    GrabarLineas(QDir(carpeta).filePath(QStringLiteral("carreras.js")), LineasCarreras(pruebas));
    return true;
}

QStringList TWebCampeonato::LineasClasificacionHTML(const TClasificacionCampeonato &c, const QString &titulo) const
{
    const bool g = c.Grupos();
    const int d = c.Descartes();
    QStringList l{QStringLiteral("<html>"), QStringLiteral("<head>"),
                  QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"),
                  QStringLiteral("<meta name=ProgId content=\"Kolvar.Manager.Clasification\"/>"),
                  QStringLiteral("<meta name=Generator content=\"Kolvar Championship Clasification\"/>"),
                  QStringLiteral("<title>") + Html(titulo) + QStringLiteral("</title>"),
                  QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"../../kolvar.css\" media=\"screen\"/>"),
                  QStringLiteral("</head>"), QStringLiteral("<body text = \u201C000066\u201D>"),
                  QStringLiteral("<table width=100% align=center border=0 cellpadding=0 cellspacing=0>"),
                  QStringLiteral("<td width=80% align=left><FONT FACE=\"Arial\" SIZE=\"-2\" COLOR=\"#808080\"><I><A HREF=\"") +
                      Html(DireccionWeb) +
                      QStringLiteral("\" ONMOUSEOVER=\"window.status='Info Kolvar'; return true\" ONMOUSEOUT=\"window.status=''; "
                                     "return true\">"),
                  Html(titulo) + QStringLiteral("</A>"), QStringLiteral("</I></FONT></td>"), QStringLiteral("</table>"),
                  QStringLiteral("<h2 align=center>") + Html(campeonato_.NombreCompleto()) + QStringLiteral("</h2>")};
    if (d > 0)
        l << QStringLiteral("<DIV ALIGN=\"center\"><I class=\"Nota\">") + platform::Translate("NOTA: Se descuentan los peores") +
                 QLatin1Char(' ') + QString::number(d) + QStringLiteral("</I></DIV>");
    l << QStringLiteral("<table align=center border=0 cellpadding=2 cellspacing=2>")
      << QStringLiteral("<tr bgcolor=\"navy\" textcolor=\"white\" class=\"CabeceraClasificacion\">");
    const auto &columnas = c.Columnas();
    const int inicio = c.PrimeraCelda();
    if (g)
        l << QStringLiteral("<td align=center width=100>") + Html(platform::Translate("Grupo")) + QStringLiteral("</td>");
    l << QStringLiteral("<td align=right width=30>") + Html(platform::Translate("Pos")) + QStringLiteral("</td>")
      << QStringLiteral("<td align=center width=250>") + Html(platform::Translate("Piloto")) + QStringLiteral("</td>");
    // Club, the race cells, TOTAL and Media.
    for (int j = inicio - 1; j < int(columnas.size()); ++j)
        l << QStringLiteral("<td align=center width=100>") + Html(columnas[size_t(j)].Titulo) + QStringLiteral("</td>");
    l << QStringLiteral("</tr>");
    const int celdas = c.NumCeldas();
    int i = 0;
    for (const auto &fila : c.Filas()) {
        QString s = i % 2 == 0 ? QStringLiteral("FilaOn") : QStringLiteral("FilaOff");
        if (g && !fila->Textos.value(0).isEmpty())
            s += QStringLiteral("Primero");
        l << QStringLiteral("<tr class=\"") + s + QStringLiteral("\" align=left>\n");
        if (g) {
            l << QStringLiteral("<td><b>%1</b></td><td align=right>%2</td>\n").arg(Html(fila->Textos.value(0)), Html(fila->Textos.value(1)));
            l << QStringLiteral("<td>%1</td>\n").arg(Html(fila->Titulo));
        } else {
            l << QStringLiteral("<td align=right>%1</td><td>%2</td>\n").arg(Html(fila->Textos.value(0)), Html(fila->Titulo));
        }
        l << QStringLiteral("<td class=\"") + s + QStringLiteral("\" align=left>") +
                 (fila->Club.isEmpty() ? QStringLiteral("&nbsp;") : Html(fila->Club)) + QStringLiteral("</td>");
        for (int k = 0; k <= celdas; ++k) {
            QString clase = s;
            if (k < celdas && fila->PuntosPorPrueba[size_t(k)]->Descartada)
                clase = i % 2 == 0 ? QStringLiteral("FilaOnRojo") : QStringLiteral("FilaOffRojo");
            l << QStringLiteral("<td class=\"") + clase + QStringLiteral("\" align=right>") +
                     Html(fila->Textos.value(inicio + k)) + QStringLiteral("</td>");
        }
        l << QStringLiteral("<td class=\"") + s + QStringLiteral("\" align=right>") +
                 Html(fila->Textos.value(inicio + celdas + 1)) + QStringLiteral("</td>")
          << QStringLiteral("</tr>");
        ++i;
    }
    l << QStringLiteral("</table>") << QStringLiteral("</body></html>");
    return l;
}

void TWebCampeonato::GenerarClasificacionHTML(const TClasificacionCampeonato &c, const QString &titulo)
{
    const QString carpeta = CarpetaCampeonato();
    if (carpeta.isEmpty())
        return;
    GrabarLineas(QDir(carpeta).filePath(QStringLiteral("clasificacion.html")), LineasClasificacionHTML(c, titulo));
}

QString TWebCampeonato::TextoJSON(const QString &clase, const QList<TPruebaLista> &pruebas,
                                  const TClasificacionCampeonato *c) const
{
    QStringList pilotos, carreras, clasificacion;
    if (c && c->Calculada()) {
        for (const auto &f : c->Filas()) {
            pilotos << QStringLiteral("{\"id\":%1,\"name\":\"%2\",\"alias\":\"%3\", \"club\":\"%4\"}")
                           .arg(QString::number(f->piloto_id), Json(f->Nombre), Json(f->Nick), Json(f->Club));
            QStringList puntos;
            for (const auto &p : f->PuntosPorPrueba)
                puntos << QStringLiteral("{\"p\":%1, \"s\":%2, \"valid\":%3}").arg(p->Posicion).arg(p->Puntos).arg(p->Descartada ? 0 : 1);
            clasificacion << QStringLiteral("{\"racerid\":%1,\"points\":[%2],\"total\":\"%3\",\"avg\":\"%4\"}")
                                 .arg(QString::number(f->piloto_id), puntos.join(QLatin1Char(',')),
                                      TClasificacionCampeonato::TotalFichero(*f),
                                      TClasificacionCampeonato::MediaFichero(*f));
        }
    }
    for (const TPruebaLista &p : pruebas)
        carreras << QStringLiteral("{\"raceid\":\"%1\",\"name\":\"%2\"}").arg(GuidAHex(datos_.LeerGuidPrueba(p.pruebaId)), Json(p.nombre));
    return QStringLiteral("{ \"id\": %1, \"name\": \"%2\", \"totalRaces\": %3, \"class\": \"%4\", \"racers\": [%5], "
                          "\"races\": [%6], \"classification\": [%7] }")
        .arg(QString::number(campeonato_.campeonato_id), Json(campeonato_.nombre), QString::number(campeonato_.num_pruebas),
             Json(clase), pilotos.join(QLatin1Char(',')), carreras.join(QLatin1Char(',')), clasificacion.join(QLatin1Char(',')));
}

bool TWebCampeonato::ExportarJSON(const QString &clase, const QList<TPruebaLista> &pruebas, const TClasificacionCampeonato *c)
{
    if (!HayCarpetaClase())
        return false;
    GrabarLineas(QDir(CarpetaCampeonato()).filePath(QStringLiteral("championship.json")), {TextoJSON(clase, pruebas, c)});
    return true;
}

}  // namespace manager
