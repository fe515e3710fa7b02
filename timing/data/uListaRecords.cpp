/*
 * Keeps a list of lap records, one per driver when laps enter through AgregarNuevo, together with
 * the best record of each class. items_ owns the records, while Mejores only borrows pointers to
 * some of them, so a record has to leave Mejores before it is deleted. A new lap is placed by
 * asking Posicion for its rank and passing that to AgregarNuevo; Agregar adds a record at either
 * end without looking for an older one.
 */
#include "uListaRecords.h"

#include "uGlobal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace timing {

// ---------------------------------------------------------------------------------------------------------------
// TRecord

QString TRecord::TextoTiempo() const
{
    // The seconds carry whole minutes: a lap of 75 s reads "75.000", never "15.000".
    return FormatearTiempo(QStringLiteral("ss.zzz"), Tiempo);
}

QString TRecord::Texto() const
{
    return Nombre + QLatin1Char('\t') + TextoTiempo() + QLatin1Char('\t') + Fecha + QLatin1Char('\t') +
           SiNo(Marcado);
}

QString TRecord::CalcularControl() const
{
    // Marcado, the class and the driver's id are not covered, so changing them leaves the control
    // valid.
    return ControlDeTexto(Nombre + Fecha + TextoTiempo());
}

QString TRecord::ControlDeTexto(const QString &texto)
{
    std::int32_t suma = 0;
    // Adds UTF-16 code units, so the order of the characters does not count. The addition is
    // unsigned because signed overflow is undefined.
    for (QChar c : texto)
        suma = std::int32_t(std::uint32_t(suma) + c.unicode());
    return ValorHex(std::log10(double(suma)));
}

QString TRecord::ValorHex(double valor)
{
    unsigned char bytes[sizeof(double)];
    std::memcpy(bytes, &valor, sizeof bytes);
    // Fixes the order at lowest byte first, so the same value gives the same text on every
    // machine.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        std::reverse(std::begin(bytes), std::end(bytes));
    QString texto;
    // Bytes below 16 give a single digit, so the length varies: 2.0 is seven zero bytes and 40,
    // written "000000040".
    for (unsigned char b : bytes)
        texto += QString::number(b, 16).toUpper();
    return texto;
}

// ---------------------------------------------------------------------------------------------------------------
// TListaRecords

TListaRecords::~TListaRecords()
{
    Clear();
}

void TListaRecords::Clear()
{
    Mejores.clear();
    qDeleteAll(items_);
    items_.clear();
}

double TListaRecords::MejorTiempo(int idClase) const
{
    for (const TRecord *r : Mejores)
        if (r->IdClase == idClase)
            return r->Tiempo;
    return SinTiempo;
}

int TListaRecords::Posicion(int idPiloto, double tiempo) const
{
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const TRecord *r = items_[i];
        // Relies on the list running from fastest to slowest. With 10, 11 and 12 held by others, a
        // time of 11.5 gets place 3, and an equal time ranks behind the one already there. If the
        // 11 is the driver's own, the result is 4, one past the end.
        if (r->IdPiloto != idPiloto) {
            if (r->Tiempo > tiempo)
                return int(i + 1);
            continue;
        }
        // The driver's own record: a better one leaves no place for this time.
        return r->Tiempo < tiempo ? int(items_.size() + 1) : int(i + 1);
    }
    return int(items_.size() + 1);
}

void TListaRecords::ActualizarMejores(TRecord *record)
{
    // A tie keeps the earlier record. A class without a best compares against SinTiempo.
    if (MejorTiempo(record->IdClase) > record->Tiempo) {
        QuitarMejor(record->IdClase);
        Mejores.append(record);
    }
}

void TListaRecords::AgregarNuevo(const QString &nombre, int puesto, int idClase, int idPiloto, double tiempo)
{
    auto *record = new TRecord;
    record->Nombre = nombre;
    record->Tiempo = tiempo;
    record->IdClase = idClase;
    record->IdPiloto = idPiloto;
    record->Fecha = Reloj().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    record->Control = record->CalcularControl();
    ActualizarMejores(record);
    // puesto counts from 1; out-of-range places go to the nearest end.
    const qsizetype indice = std::clamp<qsizetype>(puesto - 1, 0, items_.size());
    items_.insert(indice, record);
    // The driver's older lap after the new one goes: one record per driver.
    for (qsizetype i = indice + 1; i < items_.size(); ++i)
        if (items_[i]->IdPiloto == idPiloto) {
            TRecord *anterior = items_.takeAt(i);
            // Must precede the delete, or Mejores could keep a dangling pointer.
            QuitarDeMejores(anterior);
            delete anterior;
            break;
        }
}

TRecord *TListaRecords::Agregar(const QString &nombre, const QString &fecha, bool alPrincipio, int idClase,
                                int idPiloto, bool marca, double tiempo)
{
    auto *record = new TRecord;
    record->Nombre = nombre;
    record->Fecha = fecha;
    record->Tiempo = tiempo;
    record->IdPiloto = idPiloto;
    record->IdClase = idClase;
    record->Indicador = marca;
    record->Control = record->CalcularControl();
    ActualizarMejores(record);
    if (alPrincipio)
        items_.prepend(record);
    else
        items_.append(record);
    return record;
}

void TListaRecords::QuitarMejor(int idClase)
{
    for (qsizetype i = 0; i < Mejores.size(); ++i)
        if (Mejores[i]->IdClase == idClase) {
            Mejores.removeAt(i);
            return;
        }
}

void TListaRecords::QuitarDeMejores(TRecord *record)
{
    Mejores.removeAll(record);
}

// The record is not deleted: it passes to the caller. The result is its former index, or -1 if it
// was not in the list.
int TListaRecords::Quitar(TRecord *record)
{
    QuitarDeMejores(record);
    const qsizetype i = items_.indexOf(record);
    if (i >= 0)
        items_.removeAt(i);
    return int(i);
}

}  // namespace timing
