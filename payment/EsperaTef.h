#pragma once
// The waits of the exchanges with the TEF clients. Every pause between two
// looks at the exchange folders goes through one waiter, so the tests run the
// looks in virtual time (or in milliseconds against a simulated client) and
// the screen never freezes while a client is waited for: the waiter of the
// program keeps the application's events running, shows what it waits for and
// lets the operator give up with Esc.
//
// The waits that the exchange itself leaves without a limit (the response to
// a payment, a cancellation or an administrative request; the Banese
// module's answers) end after limiteRespostaMs of paused time; the limit is
// Instalacao.ini [TEF] EsperaMaximaResposta, in whole seconds from 1 to a day
// (180 by default, and for a value that is not one: the operator is told).

#include <QString>

#include <memory>

// Shown when a wait ran out or the operator gave up.
inline const QString MENSAGEM_TEF_SEM_RESPOSTA =
    QStringLiteral("O módulo TEF não respondeu. A transação não foi concluída.");

class IEsperaTef {
public:
    virtual ~IEsperaTef() = default;
    // An exchange starts waiting for `mensagem` (what the operator reads).
    virtual void iniciar(const QString& mensagem) { (void)mensagem; }
    // The exchange no longer waits.
    virtual void terminar() {}
    // Pauses ms milliseconds; false when the operator gave up.
    virtual bool esperar(int ms) = 0;
    // Paused time after which an unbounded wait ends.
    virtual qint64 limiteRespostaMs() const;
};

// The waiter of the program: the pauses run the application's events (the
// windows repaint), a small window says what is waited for and Esc on it
// gives up. fatorTempo scales every pause (1: as asked).
class TEsperaTefTela : public IEsperaTef {
public:
    explicit TEsperaTefTela(double fatorTempo = 1.0, qint64 limiteMs = -1);
    ~TEsperaTefTela() override;
    void iniciar(const QString& mensagem) override;
    void terminar() override;
    bool esperar(int ms) override;
    qint64 limiteRespostaMs() const override;

    // The waiting window while an exchange waits (tests press Esc on it).
    class QDialog* janela() const { return janela_; }

private:
    double fator_;
    qint64 limite_;
    class QDialog* janela_ = nullptr;
    class QLabel* rotulo_ = nullptr;
    bool desistiu_ = false;
};

// Installs the waiter (not owned); nullptr brings back the program's own.
// Returns the one installed before.
IEsperaTef* definirEsperaTef(IEsperaTef* espera);
IEsperaTef& esperaTef();

// One exchange's wait: starts it on creation and ends it on destruction.
class TSessaoEsperaTef {
public:
    explicit TSessaoEsperaTef(const QString& mensagem) { esperaTef().iniciar(mensagem); }
    ~TSessaoEsperaTef() { esperaTef().terminar(); }
    TSessaoEsperaTef(const TSessaoEsperaTef&) = delete;
    TSessaoEsperaTef& operator=(const TSessaoEsperaTef&) = delete;
};
