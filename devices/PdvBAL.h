#pragma once
// The scale component: it owns the port object ("PdvDevice", port "COM1",
// time-out 1 s) and one protocol object chosen by `Modelo`, and offers
// activation, a timed weight reading and an optional monitoring timer.

#include "devices/PdvBALClass.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TPdvDevice;

// Ordinal values as stored.
enum TPdvBALModelo {
    balNenhum = 0,
    balFilizola = 1,
    balToledo = 2,
    balToledo2090 = 3,
    balToledo2180 = 4,
    balUrano = 5,
    balGenerica = 16
};

// Fired after each reading with the weight and the raw answer.
using TPdvBALLePeso = std::function<void(double Peso, const QByteArray& Resposta)>;

class TPdvBAL : public QObject {
    Q_OBJECT
public:
    explicit TPdvBAL(QObject* dono = nullptr);
    ~TPdvBAL() override;

    // Any value without a protocol of its own gets the generic protocol.
    // Raises Excecao while active.
    TPdvBALModelo Modelo() const { return fModelo; }
    void setModelo(TPdvBALModelo modelo);

    QString Porta() const;
    void setPorta(const QString& porta);

    // Interval of the monitoring timer (ms, default 200).
    int Intervalo() const { return fIntervalo; }
    void setIntervalo(int intervalo);
    bool MonitorarBalanca() const { return fMonitorarBalanca; }
    void setMonitorarBalanca(bool monitorar);

    QString ArqLOG() const { return fpBAL->ArqLOG(); }
    void setArqLOG(const QString& arquivo) { fpBAL->setArqLOG(arquivo); }
    int PosIni() const { return fpBAL->PosIni(); }
    void setPosIni(int posicao) { fpBAL->setPosIni(posicao); }
    int PosFim() const { return fpBAL->PosFim(); }
    void setPosFim(int posicao) { fpBAL->setPosFim(posicao); }

    TPdvDevice& Device() { return *fDevice; }
    TPdvBALLePeso OnLePeso;

    double UltimoPesoLido() const { return fpBAL->UltimoPesoLido(); }
    QByteArray UltimaResposta() const { return fpBAL->UltimaResposta(); }
    // The latest answer came and held no weight (TPdvBALClass::RespostaNaoEPeso).
    bool RespostaNaoEPeso() const { return fpBAL->RespostaNaoEPeso(); }
    QString ModeloStr() const { return fpBAL->ModeloStr(); }
    TPdvBALClass& BAL() { return *fpBAL; }

    bool Ativo() const { return fAtivo; }
    void setAtivo(bool ativo);
    void Ativar();
    void Desativar();

    // One weight reading within the time-out. Opens the port for the reading
    // when it is closed and leaves the component as active or inactive as it
    // found it, also after an error. Called again while a reading runs (from
    // an event processed during it) it raises Excecao.
    double LePeso(int MillisecTimeOut);
    // A reading is running.
    bool Lendo() const { return fLendo; }

    virtual double InterpretarRepostaPeso(const QByteArray& resposta);

protected:
    // The monitoring timer's handler: reads what the scale sent on its own.
    virtual void TratarTimerBalanca();

private:
    std::unique_ptr<TPdvDevice> fDevice;
    std::unique_ptr<TPdvBALClass> fpBAL;
    QTimer fTimer;
    bool fAtivo = false;
    bool fLendo = false;
    TPdvBALModelo fModelo = balNenhum;
    int fIntervalo = 200;
    bool fMonitorarBalanca = false;
};
