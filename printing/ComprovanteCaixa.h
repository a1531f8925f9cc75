#pragma once
// Receipts of the till's cash operations: the opening at the start of a
// shift, a supply and a withdrawal. The cashier's copy ("Via do caixa")
// always; a withdrawal also has the manager's copy ("Via da gerencia").
// With a model text the operator chooses the 40-column printer (Yes) or the
// A4 way (No); with the empty model the A4 way is taken without a question:
// an on-screen preview of each copy and, for a withdrawal, Texto.txt with the
// cashier's copy and, when asked, the manager's.

#include "devices/ImpressaoComprovantes.h"
#include "payment/CaixaOperacoes.h"

class QTextEdit;

class TComprovanteCaixa : public IImpressaoCaixa {
public:
    // `editor` is the sale screen's line buffer of Texto.txt (may be null).
    explicit TComprovanteCaixa(TImpressaoComprovantes& impressao, QTextEdit* editor = nullptr);

    // Titles beginning "SANGRIA" are withdrawals and "ABERTURA" openings.
    // Component exceptions and Texto.txt failures go on to the caller (the
    // operation is already stored: the callers report a print failure).
    void impressaoSuprimSangriaAbertura(const QString& titulo, const QString& rotulo, const QString& justificativa,
                                        const QString& lancamento, Currency valor) override;

    // One copy of each layout ("Via do caixa" or "Via da gerencia").
    QString textoDaruma(const QString& titulo, const QString& via, const QString& rotulo,
                        const QString& justificativa, const QString& lancamento, Currency valor);
    QString textoEpson(const QString& titulo, const QString& via, const QString& rotulo,
                       const QString& justificativa, const QString& lancamento, Currency valor);
    QString textoBematech(const QString& titulo, const QString& via, const QString& rotulo,
                          const QString& justificativa, const QString& lancamento, Currency valor);
    QString textoComponente(const QString& titulo, bool gerencia, const QString& rotulo,
                            const QString& justificativa, const QString& lancamento, Currency valor);
    // The 17 pieces of the A4 way, each padded to 48 columns; `larguraTraco`
    // is the number of dashes of pieces 6 and 16, `larguraValor` the width of
    // the amount line.
    QStringList pecasA4(const QString& titulo, const QString& via, const QString& rotulo,
                        const QString& justificativa, const QString& lancamento, Currency valor, int larguraTraco = 48,
                        int larguraValor = 48);

private:
    void imprimir40Colunas(const QString& titulo, const QString& rotulo, const QString& justificativa,
                           const QString& lancamento, Currency valor);
    void imprimirA4(const QString& titulo, const QString& rotulo, const QString& justificativa,
                    const QString& lancamento, Currency valor);

    TImpressaoComprovantes& imp_;
    QTextEdit* editor_;
};
