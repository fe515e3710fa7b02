#pragma once

#include "ImpresionPrueba.h"
#include "ListadoPilotos.h"
#include "PdfTools.h"
#include "PruebaTestSupport.h"
#include "TempDir.h"
#include "uFrmConfirmaImpresionMangas.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

#include <QFile>
#include <QPrinter>

#include <functional>

namespace testsupport {

// Finished jobs become PDF files in a folder (at the printer's resolution, or one given); pages written are
// recorded instead of opened.
class SalidaPdf : public manager::TSalidaListados {
public:
    // The manager deletes its written pages when it ends; tests do when the output goes.
    ~SalidaPdf() override
    {
        for (const QString &f : std::as_const(temporales))
            QFile::remove(f);
    }
    bool Terminar(platform::TMWPrintObject &motor, QWidget *) override
    {
        if (mientrasSeMuestra)
            mientrasSeMuestra();
        const QString fichero = dir.file(QStringLiteral("trabajo%1.pdf").arg(pdfs.size() + 1));
        bool ok = false;
        if (resolucion > 0) {
            QPrinter impresora(QPrinter::HighResolution);
            impresora.setResolution(resolucion);
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(fichero);
            ok = motor.Print(impresora);
        } else
            ok = motor.SaveAsPdf(fichero);
        if (ok)
            pdfs << fichero;
        // To compare printed pages between two builds: every job is kept in that folder, named by its test.
        if (ok && qEnvironmentVariableIsSet("KOLVAR_KEEP_PDF_DIR")) {
            const ::testing::TestInfo *prueba = ::testing::UnitTest::GetInstance()->current_test_info();
            QFile::copy(fichero, qEnvironmentVariable("KOLVAR_KEEP_PDF_DIR") + QLatin1Char('/') +
                                     QString::fromUtf8(prueba ? prueba->name() : "job").replace(QLatin1Char('/'), QLatin1Char('_')) +
                                     QStringLiteral("-%1.pdf").arg(pdfs.size()));
        }
        return ok;
    }
    void AbrirPagina(const QString &fichero) override { abiertas << fichero; }
    void RegistrarTemporal(const QString &fichero) override { temporales << fichero; }

    // The text of each page of the last job.
    QStringList Paginas() const { return pdfs.isEmpty() ? QStringList() : PaginasPdf(pdfs.last()); }

    TempDir dir;
    int resolucion = 0;
    // What happens while the job is shown, as the preview would be open then.
    std::function<void()> mientrasSeMuestra;
    QStringList pdfs, abiertas, temporales;
};

// The race meeting window's services with its printing: the options dialog is answered by `responder`.
class ServiciosImpresion : public testsupport::ServiciosFalsos {
public:
    explicit ServiciosImpresion(SalidaPdf &salida) : salida_(salida)
    {
        disponibles.insert(int(manager::TServicioPrueba::Imprimir));
    }
    void Imprimir(manager::ResultadosPrueba &r, QWidget *ventana) override
    {
        manager::TEntornoListados entorno;
        entorno.Cabecera1 = QStringLiteral("Kolvar Manager 1.0");
        entorno.Salidas = &salida_;
        entorno.Padre = ventana;
        manager::TImpresionPrueba impresion(r, entorno);
        impresion.MostrarDialogo = [this](manager::TFrmConfirmaImpresionMangas &d) {
            ++dialogos;
            visto.todoActivo = d.rgImprimirTodo->isEnabled();
            visto.etiquetasActivas = d.Button3->isEnabled();
            visto.series = d.CBSerie->count();
            visto.serie = d.CBSerie->currentIndex() + 1;
            return responder ? responder(d) : false;
        };
        resultado = impresion.Imprimir();
    }

    struct Visto {
        bool todoActivo = false, etiquetasActivas = true;
        int series = -1, serie = 0;
    } visto;
    std::function<bool(manager::TFrmConfirmaImpresionMangas &)> responder;
    int dialogos = 0;
    bool resultado = false;

private:
    SalidaPdf &salida_;
};

// A race meeting database and the PDF output, for the printing tests.
class ImpresionTest : public PruebaVentana {
protected:
    void SetUp() override
    {
        PruebaVentana::SetUp();
        if (!HayPoppler())
            GTEST_SKIP() << "poppler-utils is not installed";
    }
    // Meeting "Open" of class Touring with two heats of 2 and 3 entries.
    std::unique_ptr<manager::TPrueba> OpenDeTouring()
    {
        const int clase = int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO CLASE (nombre) VALUES ('Touring')")));
        timing::Clases.Cargar(db());
        auto prueba = Carrera(QStringLiteral("Open"));
        prueba->clase_id = clase;
        prueba->Grabar();
        Mangas(prueba->prueba_id, {2, 3});
        return prueba;
    }
    // A driver with a name, club and licence of its own.
    int PilotoCon(const QString &nombre, const QString &club, const QString &licencia = {})
    {
        return int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO PILOTO (nombre, Nick, Club, Licencia) VALUES (:n, '', :c, :l)"),
                                       {{QStringLiteral(":n"), nombre}, {QStringLiteral(":c"), club}, {QStringLiteral(":l"), licencia}}));
    }
    // Entries dealt into heats of the given sizes (heat 1 first), with dorsal, slot, frequency and transponder.
    QList<manager::TInscripcion *> Mangas(int pruebaId, const QList<int> &tamanos, const QString &prefijo = QStringLiteral("Piloto"))
    {
        QList<manager::TInscripcion *> l;
        int n = 0;
        for (int manga = 1; manga <= tamanos.size(); ++manga)
            for (int slot = 1; slot <= tamanos[manga - 1]; ++slot) {
                ++n;
                auto *e = Inscribir(pruebaId, PilotoCon(QStringLiteral("%1 %2").arg(prefijo).arg(n, 2, 10, QLatin1Char('0')),
                                                        QStringLiteral("Club %1").arg(manga)),
                                    1, manga, slot);
                e->dorsal = n;
                e->frecuencia = 27000 + n;
                e->transponder = QString::number(1000 + n);
                e->Grabar(db());
                l << e;
            }
        return l;
    }
    // The query of the race window's heat sheets (stage 1, all heats).
    static platform::SqlStatement ConsultaMangas(int pruebaId, const QString &campo = QStringLiteral("m.dorsal"))
    {
        return {QStringLiteral("SELECT p.nombre, p.nick, p.club, p.licencia, i.frecuencia, iif(length(i.transponder_alias)>0, "
                               "i.transponder_alias, i.transponder) as transponder, m.manga, i.dorsal, m.dorsal as numero, "
                               "i.inscripcion_id FROM INSCRIPCION_PRUEBA i, PILOTO p, inscripcion_manga m WHERE i.prueba_id=:p "
                               "and i.piloto_id=p.piloto_id and m.manga>0 and m.inscripcion_id=i.inscripcion_id and "
                               "m.clasificatoria=1 ORDER BY m.manga, ") +
                    campo,
                {{QStringLiteral(":p"), pruebaId}}};
    }
    // A classification of results (laps, total seconds, best lap, best seconds) for entries.
    static void Anadir(manager::TListaClasificacion &lista, const manager::TInscripcion &e, int vueltas, double total,
                       int mejor = 0, double tiempoMejor = 0)
    {
        auto r = std::make_unique<manager::TResultadoCarrera>();
        r->inscripcion_id = e.inscripcion_id;
        r->nombre = e.nombre;
        r->numero_vueltas = vueltas;
        r->tiempo_total = total / 86400.0;
        r->vuelta_mejor = mejor;
        r->tiempo_mejor = tiempoMejor / 86400.0;
        lista.Add(std::move(r));
    }
    manager::TListaInscripciones Lista(const QList<manager::TInscripcion *> &entradas) const
    {
        manager::TListaInscripciones l;
        for (auto *e : entradas)
            l << e;
        return l;
    }

    SalidaPdf salida;
};

}  // namespace testsupport
