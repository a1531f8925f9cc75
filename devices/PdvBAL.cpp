/*
 * Reads weights from a serial scale. The component owns the port device, a timer and the protocol
 * object fpBAL, which is replaced when the model changes. A weight is read on request by LePeso or
 * by the timer, and both hand it to OnLePeso. fLendo marks a reading in progress and keeps the two
 * from overlapping on one port.
 */
#include "devices/PdvBAL.h"

#include "platform/Excecao.h"
#include "platform/ports/PdvDevice.h"
#include "platform/ui/Mensagem.h"
#include "devices/PdvBALFilizola.h"
#include "devices/PdvBALToledo.h"
#include "devices/PdvBALToledo2090.h"
#include "devices/PdvBALToledo2180.h"
#include "devices/PdvBALUrano.h"

TPdvBAL::TPdvBAL(QObject* dono) : QObject(dono), fDevice(std::make_unique<TPdvDevice>()) {
    fDevice->setPorta(QStringLiteral("COM1"));
    fDevice->setTimeOut(1);
    fTimer.setInterval(fIntervalo);
    connect(&fTimer, &QTimer::timeout, this, [this] { TratarTimerBalanca(); });
    fpBAL = std::make_unique<TPdvBALClass>(this);
}

TPdvBAL::~TPdvBAL() {
    fTimer.stop();
    // A destructor is noexcept by default, so an exception from closing the port would end the
    // program.
    try {
        Desativar();
    } catch (...) {
    }
}

void TPdvBAL::setModelo(TPdvBALModelo modelo) {
    if (modelo == fModelo) return;
    if (fAtivo) throw Excecao(QStringLiteral("Não é possível mudar o Modelo com PdvBAL Ativo"));
    // These three settings live in the protocol object, so they are read before it is destroyed
    // and given to its successor.
    const QString arqLog = ArqLOG();
    const int posIni = PosIni();
    const int posFim = PosFim();
    fpBAL.reset();
    switch (modelo) {
    case balFilizola: fpBAL = std::make_unique<TPdvBALFilizola>(this); break;
    case balToledo: fpBAL = std::make_unique<TPdvBALToledo>(this); break;
    case balToledo2090: fpBAL = std::make_unique<TPdvBALToledo2090>(this); break;
    case balToledo2180: fpBAL = std::make_unique<TPdvBALToledo2180>(this); break;
    case balUrano: fpBAL = std::make_unique<TPdvBALUrano>(this); break;
    default: fpBAL = std::make_unique<TPdvBALClass>(this); break;
    }
    fpBAL->setArqLOG(arqLog);
    fpBAL->setPosIni(posIni);
    fpBAL->setPosFim(posFim);
    fModelo = modelo;
}

QString TPdvBAL::Porta() const { return fDevice->Porta(); }

void TPdvBAL::setPorta(const QString& porta) { fDevice->setPorta(porta); }

void TPdvBAL::setIntervalo(int intervalo) {
    fTimer.setInterval(intervalo);
    fIntervalo = fTimer.interval();
    // An interval of 0 means no polling; a running QTimer with 0 would fire on every pass of the
    // event loop.
    if (fMonitorarBalanca && fAtivo && fIntervalo > 0)
        fTimer.start();
    else
        fTimer.stop();
}

void TPdvBAL::setMonitorarBalanca(bool monitorar) {
    fMonitorarBalanca = monitorar;
    setIntervalo(fIntervalo);
}

void TPdvBAL::setAtivo(bool ativo) {
    if (ativo)
        Ativar();
    else
        Desativar();
}

void TPdvBAL::Ativar() {
    if (fAtivo) return;
    fpBAL->Ativar();
    // Set only after the protocol object has opened, so a failed activation leaves the component
    // inactive and the timer stopped.
    fAtivo = true;
    setIntervalo(fIntervalo);
}

void TPdvBAL::Desativar() {
    if (!fAtivo) return;
    fTimer.stop();
    fpBAL->Desativar();
    fAtivo = false;
}

// A closed port is opened for this one reading and closed again afterwards. The activity is
// restored before the monitoring, because the timer starts only on an active component. OnLePeso
// runs while fLendo is still set, so a handler that calls LePeso gets the exception.
double TPdvBAL::LePeso(int MillisecTimeOut) {
    if (fLendo) throw Excecao(QStringLiteral("A balança já está sendo lida."));
    fLendo = true;
    const bool estavaAtivo = fAtivo;
    const bool monitorava = fMonitorarBalanca;
    auto restaurar = [&] {
        fLendo = false;
        setAtivo(estavaAtivo);
        setMonitorarBalanca(monitorava);
    };
    double peso = 0;
    try {
        setMonitorarBalanca(false);
        if (!fAtivo) Ativar();
        peso = fpBAL->LePeso(MillisecTimeOut);
        if (OnLePeso) OnLePeso(fpBAL->UltimoPesoLido(), fpBAL->UltimaResposta());
    } catch (...) {
        // A failure while restoring is dropped so that the caller receives the error of the
        // reading itself.
        try {
            restaurar();
        } catch (...) {
        }
        throw;
    }
    restaurar();
    return peso;
}

double TPdvBAL::InterpretarRepostaPeso(const QByteArray& resposta) {
    return fpBAL->InterpretarRepostaPeso(resposta);
}

void TPdvBAL::TratarTimerBalanca() {
    // The timer rests until the last line starts it again, so no second tick arrives while a slow
    // reading or the error message is in progress.
    fTimer.stop();
    if (fLendo) return;   // the reading switched monitoring off and restores it
    fLendo = true;
    try {
        // The port is read only when bytes are already waiting, so a silent scale does not hold up
        // the screen at each tick.
        if (fDevice->Ativo() && fDevice->BytesParaLer() > 0) {
            fpBAL->LeSerial(500);
            if (OnLePeso) OnLePeso(fpBAL->UltimoPesoLido(), fpBAL->UltimaResposta());
        }
    } catch (const std::exception& e) {
        // Nothing may leave a timer's handler: the failure is shown as the
        // program shows any unhandled error.
        ui::erro(mensagemDe(e));
    }
    fLendo = false;
    setIntervalo(fIntervalo);
}
