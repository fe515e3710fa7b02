// Printing the classification from the race window.

#include "Prompt.h"
#include "FileDialogs.h"
#include "LiveServices.h"
#include "ResultsLink.h"
#include "Translate.h"
#include "WaitCursor.h"
#include "uAjustes.h"
#include "uFormatW.h"
#include "uFrmListaVueltas.h"
#include "uFrmMain.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uPrintLV.h"

#include "CarSortOrder.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPrinterInfo>
#include <QTreeView>

namespace timing {

namespace {

using platform::Tr;

// The lap list window's grid as it is shown: its columns (a car's place in the car list), its rows and texts.
TRejillaImpresion RejillaDesdeVista(LapGridModel &rejilla, const TListaCoches &coches)
{
    // Brings the grid into line with the car list before anything is read, because the columns
    // stand for the cars.
    rejilla.SincronizarCoches(coches);
    TRejillaImpresion r;
    // Grid row 0 holds the headings. Each column adds one heading and one car entry, so both lists
    // share the same index.
    for (int c = 0; c < rejilla.Columnas(); ++c) {
        r.cabeceras << rejilla.TextoCelda(c, 0);
        r.coches << rejilla.CocheColumna(c);
    }
    r.filas.resize(rejilla.Filas());
    // Filas() does not count the heading row, so grid rows 1 to Filas() go to places 0 to Filas()
    // - 1: with 3 rows, 1, 2, 3 become 0, 1, 2.
    for (int f = 1; f <= rejilla.Filas(); ++f) {
        QList<TCeldaRejilla> &fila = r.filas[f - 1];
        fila.resize(r.cabeceras.size());
        for (int c = 0; c < r.cabeceras.size(); ++c)
            fila[c] = {rejilla.TextoCelda(c, f), c > 0 ? rejilla.Celda(c, f) : nullptr};
    }
    return r;
}

}  // namespace

// Takes the car list as the operator sees it. Columns are listed in screen order, but the texts of
// a row are stored by column id, so a column's text is found by its id and not by its position.
TListaImpresion TFrmMain::ListaImpresion() const
{
    TListaImpresion l;
    const QHeaderView *cabecera = LVCoches->header();
    for (int visual = 0; visual < cabecera->count(); ++visual) {
        // The operator may have moved columns: if column 3 was dragged to the front, visual place
        // 0 gives id 3 and it is printed first.
        const int id = cabecera->logicalIndex(visual);
        if (id < 0 || id >= NumeroColumnasLista)
            continue;
        // A hidden column stays in the list with width 0.
        l.columnas.append({id, modeloCoches_->headerData(id, Qt::Horizontal, Qt::DisplayRole).toString(),
                           cabecera->isSectionHidden(id) ? 0 : cabecera->sectionSize(id),
                           ColumnaLista(id).alineacion});
    }
    for (int fila = 0; fila < modeloCoches_->rowCount(); ++fila) {
        const TCoche *coche = modeloCoches_->Coche(fila);
        QStringList textos;
        // Reads every column, hidden or not, so that the place in textos always equals the id.
        for (int id = 0; id < NumeroColumnasLista; ++id)
            textos << modeloCoches_->data(modeloCoches_->index(fila, id), Qt::DisplayRole).toString();
        // The stop-and-go mark is the list's, not part of the printed name.
        QString &nombre = textos[int(ColumnaCoche::Piloto)];
        // The mark is cut only if the name really ends with it. A null car gives an empty mark and
        // the name stays whole.
        if (const QString marca = coche ? MarcaStopGo(*coche) : QString(); !marca.isEmpty() && nombre.endsWith(marca))
            nombre.chop(marca.size());
        l.textos << textos;
        l.coches << coche;
    }
    return l;
}

QString TFrmMain::UrlResultados() const
{
    if (serviciosLive_)
        return serviciosLive_->UrlResultados();
    // The timing:: prefix is needed because this method hides the free function of the same name.
    // The cast is there because this method is const while Configuracion() is called on a
    // non-const window.
    return timing::UrlResultados(QString(), const_cast<TFrmMain *>(this)->Configuracion());
}

void TFrmMain::BtnImprimirClick()
{
    // The question appears only while the Quinx interface is enabled; answering no leaves before
    // any printer is chosen.
    if (Ajustes.Contadores.Quinx.Activar &&
        !platform::AskYesNo(Tr("Va a imprimir la clasificación y el sistema de detección usa el puerto Paralelo. "
                               "Es posible que necesite desconectar el sistema de detección y conectar la "
                               "impresora. ¿Desea continuar?")))
        return;
    const auto destino = ElegirImpresora(Ajustes.General.Impresora, QPrinterInfo::availablePrinterNames(),
                                         QPrinterInfo::defaultPrinterName());
    if (!destino) {
        // Nothing is printed: the operator learns why.
        platform::ShowWarning(Tr("No hay ninguna impresora seleccionada. Elija una impresora en las opciones de "
                                 "impresión."));
        EscribirLog(Tr("Impresión cancelada: no hay ninguna impresora seleccionada"), 4);
        return;
    }
    // A copy, because the chosen destination is const and a PDF still needs its file name.
    TDestinoImpresion salida = *destino;
    if (salida.tipo == TDestinoImpresion::Pdf) {
        QFileDialog dialogo(this, Tr("Imprimir"), CarpetaDatos, Tr("Ficheros PDF (*.pdf)"));
        platform::PrepareFileDialog(dialogo);
        dialogo.setObjectName(QStringLiteral("SavePdf"));
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets one: "final" is saved as "final.pdf".
        dialogo.setDefaultSuffix(QStringLiteral("pdf"));
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
            return;
        salida.fichero = dialogo.selectedFiles().constFirst();
    }

    WaitCursor espera;
    TConfiguracion &config = Configuracion();
    TDatosInforme d;
    // "Copa - Manga 2 - GT - Final" gives the title "Copa", first subtitle "Manga 2" and second
    // subtitle "GT - Final". value() returns an empty string for a missing part, so a short
    // description is no problem.
    QStringList lineas = lDescripcion->text().split(QStringLiteral(" - "));
    d.titulo = lineas.value(0);
    // A practice, or a race without a description, still has a title.
    if (d.titulo.trimmed().isEmpty())
        d.titulo = Sesion().Entrenamiento ? Tr("Entrenamiento") : Tr("Carrera");
    d.subtitulo1 = lineas.value(1);
    d.subtitulo2 = lineas.mid(2).join(QStringLiteral(" - "));
    // Sorts a copy, so the order of the cars in the window does not change. The stable sort leaves
    // cars that compare equal in their list order.
    TListaCoches clasificados = ListaCoches();
    std::stable_sort(clasificados.begin(), clasificados.end(),
                     [](const TCoche *a, const TCoche *b) { return CompararLlegada(a, b) < 0; });
    // Name and value apart: the report gives each a column of its own.
    if (!clasificados.isEmpty() && clasificados.first()->NumVueltas() > 0) {
        const TCoche *lider = clasificados.first();
        d.lider = {lider->Nombre, manager::FormatW(QStringLiteral("%d%s / %s"),
                                                   {lider->NumVueltas(), Tr("V"),
                                                    TiempoPantalla(lider->TotalTiempo)})};
    }
    // Looks for the lowest best lap among all cars. A best of 0 means no timed lap and is skipped,
    // and on a tie the first car in the list stays: 0, 8.5, 8.2, 8.2 picks the third car. If
    // nobody has a lap, the fastest-lap field is left unset.
    const TCoche *rapido = nullptr;
    for (const TCoche *c : ListaCoches())
        if (c->TiempoMejor > 0 && (!rapido || c->TiempoMejor < rapido->TiempoMejor))
            rapido = c;
    if (rapido)
        d.vueltaRapida = {rapido->Nombre,
                          manager::FormatW(QStringLiteral("%s (%d%s)"),
                                           {TiempoPantalla(rapido->TiempoMejor),
                                            rapido->VueltaMejor, Tr("V")})};
    // The report data only points to lista and rejilla, so both are locals that live until
    // ImprimirLista has returned.
    const TListaImpresion lista = ListaImpresion();
    const TRejillaImpresion rejilla =
        FrmListaVueltas ? RejillaDesdeVista(FrmListaVueltas->Rejilla(), Configuracion().Coches) : TRejillaImpresion();
    d.lista = &lista;
    d.rejillaVueltas = &rejilla;
    d.leMans = config.lemans;
    // The Top 10 is the race's own classification: each car with its laps and total.
    for (const TCoche *c : clasificados)
        d.top << c;
    d.textoQR = UrlResultados();
    d.prefijo = config.className;
    d.version = TextoVersion();
    QString error;
    // The error text and the result are separate: any text is logged, even when printing
    // succeeded, while the message box appears only on failure.
    const bool impreso = ImprimirLista(d, OpcionesInformeActuales(), salida, ModoTest, this, &error);
    if (!error.isEmpty())
        EscribirLog(error, 4);
    if (!impreso)
        platform::ShowError(error);
}

}  // namespace timing
