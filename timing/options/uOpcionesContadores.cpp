// The lap-counter pages of the options window: one page per family, each with its activation box.

#include "CronoNetSenders.h"
#include "PaginaAjustes.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uLVLog.h"
#include "uOpciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace timing {

namespace {

using F = TFamiliaContador;

// The connection-type radios of Robitronic and Easy Lap; the setting holds "USB", "RS232" or neither.
void RadiosConexion(TPaginaAjustes *p, TAjustesPuertoConexion &c)
{
    // The lambdas below hold `c` by reference, so the settings object must stay at the same
    // address for as long as the radios live.
    auto *usb = new QRadioButton(QStringLiteral("&USB"), p);
    auto *rs232 = new QRadioButton(QStringLiteral("RS-232"), p);
    // Only the radio going on writes its value. When a click moves the choice from USB to RS-232,
    // both radios emit `toggled`, and ignoring the "off" one leaves "RS232" in place whichever
    // arrives first.
    QObject::connect(usb, &QRadioButton::toggled, usb, [&c](bool on) {
        if (on)
            c.TipoConexion = QStringLiteral("USB");
    });
    QObject::connect(rs232, &QRadioButton::toggled, rs232, [&c](bool on) {
        if (on)
            c.TipoConexion = QStringLiteral("RS232");
    });
    auto mostrar = [usb, rs232, &c] {
        // Blocked signals keep a refresh from writing back into the setting it is reading.
        const QSignalBlocker a(usb), b(rs232);
        // Qt won't let the checked button of an exclusive group be unchecked by code. Exclusivity
        // is lifted so that a setting holding neither value can leave both radios off, then
        // restored for the user's clicks.
        usb->setAutoExclusive(false);
        rs232->setAutoExclusive(false);
        usb->setChecked(c.usb());
        rs232->setChecked(c.TipoConexion.valor == QLatin1String("RS232"));
        usb->setAutoExclusive(true);
        rs232->setAutoExclusive(true);
    };
    // One refresh function sets both radios, so only the first row carries it.
    p->fila({}, usb, mostrar);
    p->fila({}, rs232);
}

void PuertoSimple(TPaginaAjustes *p, TAjustesPuerto &a) { p->texto(a.Puerto, "Puerto"); }

}  // namespace

// Creates the family's activation box and records it in `cajasContador_`, which is where
// `CajaContador` finds it. That accessor uses `at()`, so asking for a family that never came
// through here throws.
QCheckBox *TFrmOpciones::cajaContador(TPaginaAjustes *p, TFamiliaContador f, const QString &titulo)
{
    auto *caja = new QCheckBox(p);
    platform::Traducible(caja, titulo);
    caja->setChecked(edicion_->Contadores.Activar(f).valor);
    // `clicked` fires for the user's action but not for `setChecked`, so refreshing the box from
    // the settings never runs the switching logic in `ClickContador`.
    connect(caja, &QCheckBox::clicked, this, [this, f](bool on) { ClickContador(f, on); });
    p->fila({}, caja);
    cajasContador_[f] = caja;
    return caja;
}

// Adds the light and, unless the caption is empty, the connect button. Both go into their maps
// before the closing `MostrarConexion` call, which looks them up there to give them their initial
// disconnected look.
void TFrmOpciones::conexion(TPaginaAjustes *p, TFamiliaContador f, const QString &boton)
{
    auto *luz = new QLabel(p);
    luces_[f] = luz;
    if (!boton.isEmpty()) {
        auto *b = new QPushButton(platform::Translate(boton), p);
        botonesConectar_[f] = b;
        connect(b, &QPushButton::clicked, this, [this, f] { ConectarClick(f); });
        p->fila({}, b);
    }
    p->fila({}, luz);
    MostrarConexion(f, false);
}

QPushButton *TFrmOpciones::BotonConectar(TFamiliaContador f) const
{
    // `find` rather than `operator[]`, which would insert a null entry for a family without a
    // button. Callers must expect nullptr, as happens with CronoNet.
    const auto it = botonesConectar_.find(f);
    return it == botonesConectar_.end() ? nullptr : it->second;
}

QLabel *TFrmOpciones::Luz(TFamiliaContador f) const
{
    const auto it = luces_.find(f);
    return it == luces_.end() ? nullptr : it->second;
}

// Single place where a link's state reaches the window: it stores the flag, then repaints light,
// button and tools. The family's enum value indexes the arrays directly, so the values must stay
// within 0 to `NumeroFamiliasContador` - 1.
void TFrmOpciones::MostrarConexion(TFamiliaContador f, bool conectado)
{
    conectados_[std::size_t(f)] = conectado;
    QString &fallo = fallos_[std::size_t(f)];
    // A failure reason outlives further "disconnected" reports and is dropped here only on
    // success. With a stored reason "X" the light reads "Desconectado: X".
    if (conectado)
        fallo.clear();
    if (QLabel *luz = Luz(f)) {
        QString texto = platform::Translate(conectado ? "Conectado" : "Desconectado");
        if (!fallo.isEmpty())
            texto += QStringLiteral(": ") + fallo;
        luz->setText(QStringLiteral("\u25CF ") + texto);
        luz->setStyleSheet(conectado ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    }
    // Vetra's button keeps its own caption, since it always opens and never turns into a
    // disconnect button.
    if (QPushButton *b = BotonConectar(f); b && f != TFamiliaContador::Vetra)
        b->setText(platform::Translate(conectado ? "Desconectar" : "Conectar"));
    // With no link there is no client, so the address and port of the last one must not stay on
    // the page.
    if (f == TFamiliaContador::CronoNet && !conectado)
        MostrarClienteCronoNet(QStringLiteral("N/A"), QStringLiteral("N/A"));
    HabilitarHerramientas();
}

void TFrmOpciones::MostrarClienteCronoNet(const QString &direccion, const QString &puerto)
{
    // The labels are found by object name, so these names must match those set in
    // `CrearPaginasContadores`. A label that does not exist yet is skipped.
    for (const auto &[nombre, texto] : {std::pair{"ECronoNetClientIP", direccion}, std::pair{"ECronoNetClientPort", puerto}})
        if (auto *l = findChild<QLabel *>(QString::fromLatin1(nombre)))
            l->setText(texto);
}

// The reason is stored first because `MostrarConexion` reads it while composing the light's text.
void TFrmOpciones::MostrarFalloConexion(TFamiliaContador f, const QString &motivo)
{
    fallos_[std::size_t(f)] = motivo;
    MostrarConexion(f, false);
}

// Lends the page's values to the model for the duration of the attempt, then puts the model's
// back, keeping only the activation flags the attempt left. Example: the model has port COM3 and
// the page COM5; the link opens on COM5, the model returns to COM3, and COM5 becomes the setting
// only with "Aceptar".
void TFrmOpciones::ConectarClick(TFamiliaContador f)
{
    // A reference to the live model, so the assignments below are seen at once by whatever
    // `Conectar` reads from it.
    TAjustesContadores &valores = modelo_.Valores().Contadores;
    // The Quinx USB bridge is handled by hand only while its box is ticked.
    if (f == TFamiliaContador::QuinxUSB && !edicion_->Contadores.QuinxUSB.Activar.valor)
        return;
    // The link opens with what the page holds; it becomes the settings with "Aceptar". The boxes stay the model's:
    // switching a counter on or off goes through its click handling.
    const TAjustesContadores guardados = valores;
    // This copies the page's activation flags too, so the loop after it must restore the model's
    // before anything is opened.
    valores = edicion_->Contadores;
    for (int i = 0; i < NumeroFamiliasContador; ++i)
        valores.Activar(TFamiliaContador(i)) = guardados.Activar(TFamiliaContador(i));
    // Remembered so that a box unticked by the attempt can be told from one that was already off.
    const bool activa = valores.Activar(f).valor;
    // The old reason is cleared and the light repainted before the attempt. Clearing it afterwards
    // would wipe a failure reported during `Conectar`.
    fallos_[std::size_t(f)].clear();
    MostrarConexion(f, conectados_[std::size_t(f)]);
    modelo_.Seleccion().Conectar(f, f == TFamiliaContador::Vetra);
    const bool sigueActiva = valores.Activar(f).valor;
    // Starts from the saved values and takes only the flags from the model, because `Conectar` may
    // have switched a family off and that result has to survive the restore.
    TAjustesContadores despues = guardados;
    for (int i = 0; i < NumeroFamiliasContador; ++i)
        despues.Activar(TFamiliaContador(i)) = valores.Activar(TFamiliaContador(i));
    valores = despues;
    // A link that did not open has unticked its box; every other box stays as the page has it.
    if (activa && !sigueActiva)
        edicion_->Contadores.Activar(f) = false;
    // The page's counter state is taken again from the model after the attempt, and the refresh
    // then shows any box that was unticked.
    estadoEdicion_ = modelo_.Estado();
    MostrarTodo();
}

// Builds the 16 lap-counter pages, children 0 to 15, against the settings copy being edited.
// Fields and lambdas keep references into `*edicion_`, so new values must be assigned into that
// object; replacing it would leave the pages pointing at freed memory.
void TFrmOpciones::CrearPaginasContadores()
{
    TAjustesContadores &c = edicion_->Contadores;
    // Child n of the lap-counter node is page 11 + n, so CronoNet, child 15, is page 26.
    const int base = NumeroNodosPrincipales;
    {
        TPaginaAjustes *p = pagina(base + 0);
        p->grupo("AMB / I-Lap");
        cajaContador(p, F::AMB, "Activar sistema &AMB / I-Lap");
        p->texto(c.AMB.Puerto, "Puerto");
        p->numero(c.AMB.MinHit, "Min. Hit")->setObjectName(QStringLiteral("EMinAMBHit"));
        p->nota("Se ignorarán las detecciones si el nivel de la señal es inferior al indicado");
        p->numero(c.AMB.AvisoHit, "Aviso Hit")->setObjectName(QStringLiteral("EAvisoAMBHit"));
        p->numero(c.AMB.AvisoNoise, "Aviso Ruido")->setObjectName(QStringLiteral("EAvisoAMBNoise"));
        p->numero(c.AMB.AvisoStrength, "Aviso Señal débil")->setObjectName(QStringLiteral("EAvisoAMBStrength"));
        conexion(p, F::AMB);
        p->grupo("AMB P3");
        cajaContador(p, F::AMBLan, "Activar sistema AMB (Protocolo &P3)");
        QCheckBox *auto_ = p->casilla(c.AMBP3.DecoderDetection,
                                      "Búsqueda automática de la dirección IP del decodificador");
        auto_->setObjectName(QStringLiteral("ChkAutoIPAMB"));
        QLineEdit *host = p->texto(c.AMBP3.Host, "Dirección ");
        host->setObjectName(QStringLiteral("EHostAMB"));
        // The address is typed only when the decoder is not searched for on the network.
        connect(auto_, &QCheckBox::toggled, host, [host](bool on) { host->setEnabled(!on); });
        // `toggled` reports changes only, so the enabled state is also set from the setting each
        // time the page is shown.
        p->alMostrar([host, &c] { host->setEnabled(!c.AMBP3.DecoderDetection.valor); });
        QCheckBox *reenvio = p->casilla(c.AMBP3.ResendControl, "Control reenvío de vueltas");
        reenvio->setObjectName(QStringLiteral("chkAmbP3Resend"));
        connect(reenvio, &QCheckBox::clicked, this, [](bool marcado) {
            Log(QStringLiteral("AMB P3 Resend control: %1").arg(marcado ? 1 : 0), 6);
        });
        platform::AyudaTraducible(reenvio, "Se ignorarán las detecciones marcadas como \"reenvíadas\" por el decodificador");
        conexion(p, F::AMBLan);
        p->grupo("AMB 9200");
        cajaContador(p, F::AMB9200, "Activar sistema AMB &9200");
        PuertoSimple(p, c.AMB9200);
        conexion(p, F::AMB9200);
    }
    PaginaUlvo(pagina(base + 13));
    const std::tuple<int, F, TAjustesPuerto *, const char *> simples[] = {
        {1, F::Parsi, &c.Parsi, "Activar Parsi Decoder"},
        {2, F::DCD, &c.DCD, "Activar DCD TimeR"},
        {3, F::Kyosho, &c.Kyosho, "Activar Kyosho IC Tag"},
        {8, F::Qelm, &c.Qelm, "Activar sistema"},
        {9, F::Ricino, &c.Ricino, "Activar sistema RiCino"},
        {12, F::SpeedTx, &c.SpeedTx, "Activar Speed Transponder Decoder"},
    };
    // These families need just a box, a port and a connection, so a row in the table is a whole
    // page. The first number is the child position and must not repeat one used elsewhere in this
    // method.
    for (const auto &[hijo, familia, ajustes, titulo] : simples) {
        TPaginaAjustes *p = pagina(base + hijo);
        cajaContador(p, familia, QString::fromUtf8(titulo));
        PuertoSimple(p, *ajustes);
        conexion(p, familia);
    }
    for (const auto &[hijo, familia, ajustes, titulo] :
         {std::tuple{4, F::EZLap, &c.EZLap, "Activar Easy Lap"},
          std::tuple{10, F::Robitronic, &c.Robitronic, "Activar Robitronic"}}) {
        TPaginaAjustes *p = pagina(base + hijo);
        cajaContador(p, familia, QString::fromUtf8(titulo));
        // A nested panel lets the port and both radios be disabled together, while the activation
        // box, button and light stay on the outer page and remain usable.
        auto *panel = new TPaginaAjustes(p);
        PuertoSimple(panel, *ajustes);
        RadiosConexion(panel, *ajustes);
        p->fila({}, panel);
        // The panel is not made by `pagina()`, so it is added to the page list by hand.
        paginas_.push_back(panel);
        conexion(p, familia);
        // The connection panel is for the family in use only.
        p->alMostrar([panel, ajustes] { panel->setEnabled(ajustes->Activar.valor); });
    }
    {
        TPaginaAjustes *p = pagina(base + 5);
        // The parallel-port detector is not supported here: its group stays hidden, its settings kept.
        cajaContador(p, F::Quinx, "Quinx")->hide();
        p->grupo("Quinx USB");
        cajaContador(p, F::QuinxUSB, "Activar sistema Quinx &USB");
        QWidget *puerto = p->texto(c.QuinxUSB.Puerto, "Puerto");
        conexion(p, F::QuinxUSB);
        // Valid only after `conexion`, which creates the button; before it this would be nullptr
        // and the lambda below would dereference it.
        QWidget *boton = BotonConectar(F::QuinxUSB);
        p->alMostrar([puerto, boton, &c] {
            puerto->setEnabled(c.QuinxUSB.Activar.valor);
            boton->setEnabled(c.QuinxUSB.Activar.valor);
        });
        // These two boxes edit `c.Quinx`, the settings of the family whose activation box is
        // hidden, not `c.QuinxUSB`.
        p->casilla(c.Quinx.MostrarAlarmas, "Mostrar alar&mas en log")->setObjectName(QStringLiteral("ChkQuinxVerAlarmas"));
        p->casilla(c.Quinx.MostrarErrores, "Mostrar &Errores en log")->setObjectName(QStringLiteral("ChkQuinxVerErrores"));
    }
    PaginaVetra(pagina(base + 6));
    PaginaMRC(pagina(base + 7));
    PaginaSlot(pagina(base + 11));
    {
        // Serial and LAN are separate families sharing a page, each with its own box, port, button
        // and light.
        TPaginaAjustes *p = pagina(base + 14);
        cajaContador(p, F::KolvarLCSerie, "Activar protocolo Kolvar (Serial)");
        PuertoSimple(p, c.KolvarLCSerie);
        conexion(p, F::KolvarLCSerie);
        cajaContador(p, F::KolvarLCLan, "Activar protocolo Kolvar (LAN)");
        p->texto(c.KolvarLCLan.Servidor, "Servidor")->setObjectName(QStringLiteral("EServidorKolvarLan"));
        p->texto(c.KolvarLCLan.Puerto, "Puerto")->setObjectName(QStringLiteral("EPuertoKolvarLan"));
        conexion(p, F::KolvarLCLan);
    }
    {
        TPaginaAjustes *p = pagina(base + 15);
        TAjustesCronoNet &n = c.CronoNet;
        cajaContador(p, F::CronoNet, "Activar servicio CronoNet");
        p->texto(n.Puerto, "Puerto");
        p->texto(n.ImpinjServer, "Servidor");
        p->texto(n.ImpinjPort, "Puerto del lector");
        p->texto(n.ImpinjUsr, "Usuario");
        p->clave(n.ImpinjPwd, "Contraseña");
        QLineEdit *remitentes = p->texto(n.ClientesPermitidos, "Remitentes permitidos");
        remitentes->setObjectName(QStringLiteral("ECronoNetRemitentes"));
        // Addresses, networks, host names and "*", separated by commas, semicolons or blanks; an entry that is
        // none of them shows in red (the server logs it and lets nobody in by it).
        remitentes->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9A-Za-z.:/*_,; -]*")), remitentes));
        // The validator only limits which characters can be typed; this checks each entry's form.
        // One bad entry turns the whole box red, and an empty list counts as valid.
        auto marcar = [remitentes] {
            const QStringList entradas = CronoNetSenders::Entries(remitentes->text());
            const bool validas = std::all_of(entradas.begin(), entradas.end(), &CronoNetSenders::ValidEntry);
            remitentes->setStyleSheet(validas ? QString() : QStringLiteral("color: red"));
        };
        connect(remitentes, &QLineEdit::textChanged, remitentes, marcar);
        // Repeats the check when the page is shown, so the colour does not depend on the user
        // typing first.
        p->alMostrar(marcar);
        p->nota("Direcciones, redes (192.168.1.0/24) o nombres separados por comas; * para cualquiera. Vacío: el "
                "lector y este equipo.");
        // The message template the reader must be set up with, read-only and named as such.
        auto *plantilla = new QLineEdit(QStringLiteral("#M,#E,%Y/%M/%D %h:%m:%s.%i,#A\\n"), p);
        plantilla->setObjectName(QStringLiteral("ECronoNetPlantilla"));
        plantilla->setReadOnly(true);
        p->fila("Formato de mensaje del lector", plantilla);
        for (auto [nombre, titulo] : {std::pair{"ECronoNetClientIP", "IP del cliente"},
                                      std::pair{"ECronoNetClientPort", "Puerto del cliente"}}) {
            auto *cliente = new QLabel(QStringLiteral("N/A"), p);
            cliente->setObjectName(QString::fromLatin1(nombre));
            p->fila(titulo, cliente);
        }
        // The empty caption means no connect button: this page shows only the light, and
        // `BotonConectar` returns nullptr for CronoNet.
        conexion(p, F::CronoNet, {});
    }
}

}  // namespace timing
