/*
 * Writes classification pages (HTML) and data files (JSON) on one low-priority background thread,
 * started by the first request. Both forms of Pedir go through Poner, which queues at most one
 * waiting request for each file; Trabajar takes them in order and Escribir does the writing. The
 * mutex guards the queue, the busy flag, the count and the error texts, while the page
 * fingerprints are touched by the worker alone. Errors are kept as text and emitted by Informar.
 */
#include "EscritorClasificacionHTML.h"

#include "Exception.h"
#include "ManagerGlobal.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace manager {

TEscritorClasificacionHTML::TEscritorClasificacionHTML(QObject *parent) : QObject(parent) {}

TEscritorClasificacionHTML::~TEscritorClasificacionHTML()
{
    {
        std::lock_guard l(mutex_);
        terminar_ = true;
    }
    cambio_.notify_all();
    // The thread writes what is still asked for before it ends: no page is left half made or not made.
    if (hilo_) {
        hilo_->wait();
        delete hilo_;
    }
}

void TEscritorClasificacionHTML::Pedir(const QString &fichero, std::shared_ptr<const TPaginaClasificacion> pagina)
{
    Poner({fichero, std::move(pagina), nullptr});
}

void TEscritorClasificacionHTML::Pedir(const QString &fichero, std::shared_ptr<const TDatosJSON> datos)
{
    Poner({fichero, nullptr, std::move(datos)});
}

void TEscritorClasificacionHTML::Poner(Peticion p)
{
    {
        std::lock_guard l(mutex_);
        // A newer request takes over the waiting one's place: with A and B queued, a new A leaves
        // A (new), B. One already being written has left the queue, so its file is queued afresh.
        auto mismo = std::find_if(pendientes_.begin(), pendientes_.end(), [&p](const Peticion &q) { return q.fichero == p.fichero; });
        if (mismo != pendientes_.end())
            std::swap(*mismo, p);  // the older values go when `p` does, outside the lock
        else
            pendientes_.push_back(std::move(p));
    }
    cambio_.notify_all();
    if (!hilo_) {
        hilo_ = QThread::create([this] { Trabajar(); });
        hilo_->setObjectName(QStringLiteral("clasificacion.html"));
        hilo_->start(QThread::LowPriority);
    }
}

void TEscritorClasificacionHTML::Esperar()
{
    {
        std::unique_lock l(mutex_);
        // An empty queue is not enough: the last request leaves it before its file is written, and
        // ocupado_ covers that time.
        cambio_.wait(l, [this] { return pendientes_.empty() && !ocupado_; });
    }
    Informar();
}

int TEscritorClasificacionHTML::Escritos() const
{
    std::lock_guard l(mutex_);
    return escritos_;
}

void TEscritorClasificacionHTML::Trabajar()
{
    std::unique_lock l(mutex_);
    for (;;) {
        cambio_.wait(l, [this] { return terminar_ || !pendientes_.empty(); });
        if (pendientes_.empty())
            return;
        Peticion p = std::move(pendientes_.front());
        pendientes_.pop_front();
        ocupado_ = true;
        l.unlock();
        bool escrito = false;
        QString error;
        try {
            escrito = Escribir(p);
        } catch (const std::exception &e) {
            error = platform::ExceptionText(e);
        }
        // The values are let go before the lock is taken again, so that freeing a large page holds
        // up no caller.
        p.pagina.reset();
        p.json.reset();
        l.lock();
        ocupado_ = false;
        escritos_ += escrito ? 1 : 0;
        if (!error.isEmpty()) {
            errores_ << error;
            // Queued, so that Error is emitted in this object's thread and not in the worker. If
            // Esperar has reported the errors first, this call finds none left.
            QMetaObject::invokeMethod(this, &TEscritorClasificacionHTML::Informar, Qt::QueuedConnection);
        }
        cambio_.notify_all();
    }
}

bool TEscritorClasificacionHTML::Escribir(const Peticion &p)
{
    if (p.json) {
        TWebCampeonato::GrabarJSON(p.fichero, *p.json);
        return true;
    }
    // An unchanged page is not written again: asking twice for the same one writes once and counts
    // 1, unless the file was deleted in between. JSON data has no such check.
    const size_t huella = qHash(p.fichero, TWebCampeonato::HuellaClasificacionHTML(*p.pagina));
    const auto escrita = huellas_.constFind(p.fichero);
    if (escrita != huellas_.cend() && *escrita == huella && QFileInfo::exists(p.fichero))
        return false;
    // After a failed write the file is not known to hold any page.
    huellas_.remove(p.fichero);
    GrabarTextoFichero(p.fichero, TWebCampeonato::TextoClasificacionHTML(*p.pagina), true);
    huellas_.insert(p.fichero, huella);
    return true;
}

void TEscritorClasificacionHTML::Informar()
{
    QStringList errores;
    {
        std::lock_guard l(mutex_);
        // Taken out under the lock and emitted outside it, so a slot may call Pedir or Escritos
        // without a deadlock.
        errores.swap(errores_);
    }
    for (const QString &e : std::as_const(errores))
        emit Error(e);
}

}  // namespace manager
