#pragma once

// The organisation's transponders lent to entries that have none: the own detector's numbers 1 to 29 and the club
// transponders of other makes. Each pool hands out its next free code for a heat, cycling so that the codes are
// spread over the heats and none is given twice in one heat.

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

namespace platform {
class IniFile;
}

namespace manager {

class TManga;

// Does an entry of the heat hold this code already?
using CodigoEnManga = std::function<bool(const QString &codigo)>;

// The own detector's numbers: which ones the organisation has (enabled) and which are handed out (reserved).
// One program-wide pool; the marks last for the whole run of the manager.
class TReservaTranspondersQuinx {
public:
    static constexpr int Maximo = 29;

    TReservaTranspondersQuinx();

    // Number n (1..29) enabled or not; disabling frees it too. Other numbers are ignored.
    void Habilitar(int numero, bool habilitado);
    bool Habilitado(int numero) const;
    bool Reservado(int numero) const;
    QList<int> Habilitados() const;
    // The next number for the heat as decimal text; empty when every enabled number is in the heat.
    QString Siguiente(const TManga &manga);
    QString Siguiente(const CodigoEnManga &enManga);

    // Settings Quinx/Transponders: the enabled numbers as comma text ("1,2,5"); numbers outside 1..29 are ignored.
    static QList<int> LeerNumeros(const QString &texto);
    static QString TextoNumeros(const QList<int> &numeros);
    // Enables exactly the numbers of the settings.
    void LeerTransponders(const platform::IniFile &ini);
    // Written in a batch of its own, so that a file the timing program rewrote meanwhile keeps its changes.
    void GrabarTransponders(platform::IniFile &ini) const;

private:
    std::vector<bool> habilitado_, reservado_;  // index n-1 for number n
    int cursor_ = -1;
};

// The club transponders of other makes (table TRANSPONDER_CLUB), one pool per race meeting. The marks are lost
// each time the pool is loaded again.
class TReservaTranspondersOtros {
public:
    void Vaciar();
    // The codes of TRANSPONDER_CLUB, trimmed, in the order read, none reserved; the cursor keeps its place. A
    // database error ends the reading and keeps what was read.
    void CargarTransponders(const QSqlDatabase &db);
    void AnadirTransponder(const QString &codigo);
    bool Cargada() const { return cargada_; }
    const QList<QString> &Codigos() const { return codigos_; }
    // The next club code for the heat; empty when there is none to give. A pool never loaded reads the table of
    // the heat's race first.
    QString Siguiente(TManga &manga);
    QString Siguiente(const CodigoEnManga &enManga);

private:
    QList<QString> codigos_;
    std::vector<bool> reservados_;
    int cursor_ = -1;
    bool cargada_ = false;
};

// The own detector's pool that the heats use while the detector is active; null: none is given.
TReservaTranspondersQuinx *ReservaDetector();
void FijarReservaDetector(TReservaTranspondersQuinx *reserva);

}  // namespace manager
