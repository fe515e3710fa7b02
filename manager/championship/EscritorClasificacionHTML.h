#pragma once

// Writes championship standings pages (clasificacion.html) and championship.json on a thread of its own, so that
// the window showing the standings does not wait for files of several megabytes. One file is written at a time, in
// the order asked; a file asked for replaces the one still waiting for the same file; a page whose values did not
// change since it was last written (and whose file is still there) is not written again. Each file is written whole
// to a temporary file and renamed over the old one, so a reader sees the old file or the new one, never part of one.

#include "WebCampeonato.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class QThread;

namespace manager {

class TEscritorClasificacionHTML : public QObject {
    Q_OBJECT
public:
    explicit TEscritorClasificacionHTML(QObject *parent = nullptr);
    // Waits for the pages asked for; the errors still to report are dropped.
    ~TEscritorClasificacionHTML() override;

    // Asks for `pagina` in `fichero`; returns at once.
    void Pedir(const QString &fichero, std::shared_ptr<const TPaginaClasificacion> pagina);
    // Asks for championship.json of `datos` in `fichero`; returns at once.
    void Pedir(const QString &fichero, std::shared_ptr<const TDatosJSON> datos);
    // Returns once every page asked for is written or failed; their errors are reported before it returns.
    void Esperar();
    // Files written so far (pages left alone because they were unchanged do not count).
    int Escritos() const;

signals:
    // A page could not be written: the error's text. Emitted on the thread that owns the writer.
    void Error(const QString &mensaje);

private:
    struct Peticion {
        QString fichero;
        std::shared_ptr<const TPaginaClasificacion> pagina;  // or
        std::shared_ptr<const TDatosJSON> json;
    };
    void Poner(Peticion p);
    void Trabajar();
    // False when the file already holds that page.
    bool Escribir(const Peticion &p);
    void Informar();

    mutable std::mutex mutex_;
    std::condition_variable cambio_;
    std::deque<Peticion> pendientes_;
    bool ocupado_ = false;  // a page is being made or written
    bool terminar_ = false;
    QStringList errores_;
    int escritos_ = 0;
    QHash<QString, size_t> huellas_;  // of the page each file holds; only the writing thread uses it
    QThread *hilo_ = nullptr;
};

}  // namespace manager
