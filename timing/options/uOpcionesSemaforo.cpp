// The "ScoreBoard / Lights" page: the start light's and the scoreboard's settings, edited in the devices
// themselves.

#include "uOpciones.h"

#include "ComPort.h"
#include "Exception.h"
#include "PaginaAjustes.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uScoreboard.h"
#include "uStartLight.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace timing {

namespace {

using platform::N_;

// A switch box that calls the device's switch; a port that does not open is logged and the box stays as set.
QCheckBox *CajaActivar(TPaginaAjustes *p, const char *nombre, const AjusteBool &ajuste,
                       std::function<void(bool)> activar, std::function<void(const QString &, int)> registro,
                       const char *contexto)
{
    // The page loader keeps a reference to the setting, so the settings object has to live as long
    // as the page.
    auto *caja = new QCheckBox(p);
    caja->setObjectName(QString::fromLatin1(nombre));
    platform::Traducible(caja, "Activar");
    // The slot hangs on clicked, which setChecked does not emit, so filling the page from the
    // settings does not open or close a port. It keeps the raw contexto pointer, which is why
    // callers pass a string literal.
    QObject::connect(caja, &QCheckBox::clicked, caja, [activar, registro, contexto](bool on) {
        try {
            activar(on);
        } catch (const std::exception &e) {
            // Calling an empty std::function throws, and here that exception would leave a Qt
            // slot, so the logger is tested first.
            if (registro)
                registro(QString::fromUtf8(contexto) + platform::ExceptionText(e), 4);
        }
    });
    p->fila({}, caja, [caja, &ajuste] {
        const QSignalBlocker b(caja);
        caja->setChecked(ajuste.valor);
    });
    return caja;
}

// Builds a text row through the page and names the edit afterwards. Titles go through fromUtf8
// because they contain accented letters; object names are plain Latin-1. The edit is returned so
// that a caller can add a tooltip or keep the pointer.
QLineEdit *Campo(TPaginaAjustes *p, AjusteTexto &a, const char *nombre, const char *titulo)
{
    QLineEdit *e = p->texto(a, QString::fromUtf8(titulo));
    e->setObjectName(QString::fromLatin1(nombre));
    return e;
}

}  // namespace

void TFrmOpciones::UsarSemaforo(TStartLight &luz, TScoreboard &marcador, TComPort &puertoSemaforo,
                                TComPort &puertoPropio, std::function<void(const QString &, int)> registro)
{
    // Page 0 is the start light and page 1 the scoreboard. With fewer than two pages nothing is
    // built, and no control or connection is left half made.
    if (paginasSemaforo_.size() < 2)
        return;
    TPaginaAjustes *ps = paginasSemaforo_[0];
    TPaginaAjustes *pm = paginasSemaforo_[1];
    // The slots and loaders below hold references to these settings, to both devices and to both
    // ports, so the caller's objects must outlive the window's controls.
    TAjustesSemaforo &s = luz.Ajustes;
    CajaActivar(ps, "ChkActivarStartLights", s.Activar, [&luz](bool on) { luz.Activar(on); }, registro,
                "Semáforo: Error de configuración. ");
    Campo(ps, s.Setup, "EPortStartLights", N_("Configuración COM"))
        ->setToolTip(QStringLiteral("(port, baud, data, parity, stop)"));
    Campo(ps, s.StartCmd, "EIniciarStartLights", N_("Comando Iniciar"));
    Campo(ps, s.StopCmd, "EStopStartLights", N_("Comando Parar"));
    Campo(ps, s.PauseCmd, "EPausaStartLights", N_("Evento Pausa Carrera"));
    Campo(ps, s.ResumeCmd, "EContinuarStartLights", N_("Continuar"));
    Campo(ps, s.LightCmd, "ELuzStartLight", N_("Comando Activar Luz"));
    Campo(ps, s.InitStr, "ECadenaInicioStartLights", N_("Cadena inicio comando"));
    Campo(ps, s.EndRecordStr, "ECadenaFinStartLights", N_("Cadena fin comando"));
    Campo(ps, s.RaceStartEvt, "EStartEvtStartLights", N_("Evento Inicio Carrera"));
    Campo(ps, s.SeparadorCampo, "ESeparadorCampos", N_("Separador de campos"));
    Campo(ps, s.HumedadEvt, "EHumedadStartLights", N_("Datos de Humedad"));
    Campo(ps, s.TemperaturaEvt, "ETemperaturaStartLights", N_("Datos de Temperatura"));
    ps->casilla(s.SoloFinales, "Solo en finales")->setObjectName(QStringLiteral("chkStartLightsMains"));
    auto *modo = new QWidget(ps);
    auto *modoLayout = new QHBoxLayout(modo);
    modoLayout->setContentsMargins(0, 0, 0, 0);
    auto *maestro = new QRadioButton(modo);
    maestro->setObjectName(QStringLiteral("ChkMasterStartLights"));
    platform::Traducible(maestro, "Maestro");
    auto *esclavo = new QRadioButton(modo);
    esclavo->setObjectName(QStringLiteral("ChkSlaveStartLights"));
    platform::Traducible(esclavo, "Esclavo");
    modoLayout->addWidget(maestro);
    modoLayout->addWidget(esclavo);
    auto *grupoModo = new QButtonGroup(modo);
    // The button ids are the stored values of s.Modo: 0 for Esclavo, 1 for Maestro. They are given
    // explicitly because ids that QButtonGroup assigns itself are negative.
    grupoModo->addButton(esclavo, 0);
    grupoModo->addButton(maestro, 1);
    // idClicked comes only from a user's click, so the setChecked in the loader below does not
    // write the mode back.
    connect(grupoModo, &QButtonGroup::idClicked, this, [&s](int id) { s.Modo = id; });
    // A stored mode other than 1 shows as Esclavo; a stored 3, for example, stays 3 until a button
    // is clicked.
    ps->fila(QStringLiteral("Modo"), modo, [maestro, esclavo, &s] {
        (s.Modo.valor == 1 ? maestro : esclavo)->setChecked(true);
    });
    auto *reiniciar = new QPushButton(ps);
    reiniciar->setObjectName(QStringLiteral("TntSpeedButton8"));
    platform::Traducible(reiniciar, "Reiniciar a valores por defecto");
    // The defaults go into the settings first and the page is filled again afterwards; in the
    // other order the controls would go on showing the old values.
    connect(reiniciar, &QPushButton::clicked, this, [this, &luz] {
        luz.ValoresPorDefecto();
        MostrarSemaforo();
    });
    ps->fila({}, reiniciar);

    TAjustesScoreboard &m = marcador.Ajustes;
    CajaActivar(pm, "ChkActivarScoreBoard", m.Activar, [&marcador](bool on) { marcador.Activar(on); }, registro,
                "ScoreBoard:  error de configuracion. ");
    QLineEdit *puerto = Campo(pm, m.Setup, "EPortScoreBoard", N_("Configuración COM"));
    puerto->setToolTip(QStringLiteral("(port, baud, data, parity, stop)"));
    pm->numero(m.MaxPosiciones, N_("Max. Posiciones"))
        ->setObjectName(QStringLiteral("EMaxPosScroreboard"));
    Campo(pm, m.PasoCmd, "ELapScoreBoard", N_("Comando Posicion"));
    Campo(pm, m.TiempoCarreraCmd, "ERaceTimeScoreboard", N_("Comando Tiempo Carrera"));
    Campo(pm, m.ResetCmd, "EResetScoreBoard", N_("Comando Reiniciar"));
    auto *compartir = new QCheckBox(pm);
    compartir->setObjectName(QStringLiteral("ChkShareCOMScoreboard"));
    platform::Traducible(compartir, "Usar el puerto COM del semáforo");
    // While sharing, the port field shows the start light's port and cannot be edited.
    auto mostrarPuerto = [puerto, &m, &s] {
        // Compares before writing, so a field that already shows the start light's port keeps its
        // cursor position. When sharing is off, only the enabled state changes here and the text
        // is left alone.
        puerto->setEnabled(!m.CompartirPuertoSemaforo.valor);
        if (m.CompartirPuertoSemaforo.valor && puerto->text() != s.Setup.valor)
            puerto->setText(s.Setup.valor);
    };
    connect(compartir, &QCheckBox::clicked, this,
            [mostrarPuerto, &m, &marcador, &puertoSemaforo, &puertoPropio](bool on) {
                // The setting is stored before mostrarPuerto, which reads it to decide on the
                // field's state. The scoreboard gets a pointer to one of the caller's two ports.
                m.CompartirPuertoSemaforo = on;
                marcador.AsignarPuerto(on ? &puertoSemaforo : &puertoPropio);
                mostrarPuerto();
            });
    pm->fila({}, compartir, [compartir, mostrarPuerto, &m] {
        // With signals blocked the box changes silently, so the port field is brought up to date
        // by the explicit call at the end.
        const QSignalBlocker b(compartir);
        compartir->setChecked(m.CompartirPuertoSemaforo.valor);
        mostrarPuerto();
    });
    // The start light's port can be edited on its own tab while it is shared, so each tab change
    // copies it again into the scoreboard's field. If panel 7 is not a QTabWidget the cast gives
    // null and nothing is connected.
    if (auto *tabs = qobject_cast<QTabWidget *>(paneles_[7]))
        connect(tabs, &QTabWidget::currentChanged, this, [mostrarPuerto] { mostrarPuerto(); });
    // Both pages are filled only after all their rows exist.
    MostrarSemaforo();
    MostrarScoreBoard();
}

void TFrmOpciones::MostrarSemaforo()
{
    // Does nothing while there are no pages, so it may be called before they are built; the
    // scoreboard's counterpart likewise needs a second page.
    if (!paginasSemaforo_.empty())
        paginasSemaforo_[0]->Mostrar();
}

void TFrmOpciones::MostrarScoreBoard()
{
    if (paginasSemaforo_.size() > 1)
        paginasSemaforo_[1]->Mostrar();
}

}  // namespace timing
