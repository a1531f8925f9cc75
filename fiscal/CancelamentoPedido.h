#pragma once
// Cancellation of an order stored by this system (Lancto status "F"): the
// search, the checks and questions before the transaction, and the
// transaction that marks the launch cancelled and gives back what the sale
// took (cash and its receipt, instalments, bank rows, cheques, card
// receivables, the pre-sale, the customer credit, stock and batches). The
// event-log row follows the commit, once, with the operation's conclusion
// (core/PassosDepoisDoCommit.h): kept in the till's folder from before the
// COMMIT, so that a stop in between leaves it to the form's next start.
//
// Boxes and questions go through platform/ui (tests script the answers).

#include "core/EscritaEmDuvida.h"
#include "core/LogEventos.h"
#include "core/PassosDepoisDoCommit.h"
#include "core/RecebivelCartao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
// numeroDoLancamentoDigitado, the typed order number's rule: in core, shared
// with the order's reprint.
#include "core/NumeroDoLancamento.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The rows of a found order: the launch and one entry per item.
struct TPedidoEncontrado {
    struct Item {
        int cdIteLcto = 0;
        int cdProduto = 0;
        double nrQtd = 0;
        QString dsCFOP;
        int flEstoque = 1;
        QString nrLote;         // the line's first batch, as IteLcto keeps it
        // What each batch gave to the line, as the store recorded it
        // (IteLctoLote); empty for a line without batches and for one stored
        // before the store recorded them.
        struct ParteLote {
            QString nrLote;
            double nrQtd = 0;   // subtracted from the batch's free row (negative: put in)
        };
        QList<ParteLote> lotes;
        // A line whose batch took an unrecorded quantity: it names a batch
        // and moved stock, but has no parts. Its batch gets nothing back.
        bool loteSemQuantidade() const { return !nrLote.isEmpty() && flEstoque == 1 && lotes.isEmpty(); }
    };
    QString dsLancamento;
    QDateTime dtEmissao;
    Currency valor;             // vlValor - vlDesconto + vlAcrescimo
    QString chaveAcesso;
    QString nrProtocolo;
    int cdConvenio = 0;         // 0 when null
    QString dsModelo;
    QString dsCancelado;
    int cdPessoa = 0;
    QString nmPessoa;
    QString dsStatus;
    QList<Item> itens;
    // The order as the search read it under its key (its stamp, total, lines
    // and batch parts), compared under the row's lock when it is cancelled:
    // another order under the same key (the number sold again) is no
    // order the operator confirmed.
    QStringList figuras;

    bool vazio() const { return dsLancamento.isEmpty(); }
};

// What the cancellation needs of the shift and the installation.
struct TAmbienteCancelamento {
    int cdOperadorCancelamento = 0;       // who holds permission 616
    bool excluirPrevendaAoCancelar = false;  // PerfilInstalacao::excluirPrevendaAoCancelarPedido
};

// What the success message adds for card receivables left in place because
// their till rows cannot tell them from another sale's of the number and day.
QString avisoRecebiveisMantidos(const QList<TChaveRecebivel>& mantidos);

// What the success message adds for the lines whose batch quantities the
// launch does not record (stored before they were): the batches named, none
// given anything back. Empty when every batch got exactly its part.
QString avisoLotesNaoDevolvidos(const TPedidoEncontrado& pedido);

// What the success message adds when the loyalty points the order gave were
// already spent (`premio` on the sale `lancamento`, on `dia`): the prize stays
// with the customer. Empty when `lancamento` is empty.
QString avisoPontosJaUsados(const QString& premio, const QString& lancamento, const QDate& dia);

// All of them, as the success message adds them (empty when there is nothing
// to check); `pontosUsados` is avisoPontosJaUsados's text.
QString avisosDoCancelamento(const TPedidoEncontrado& pedido, const QList<TChaveRecebivel>& mantidos,
                             const QString& pontosUsados = {});

class TCancelamentoPedido {
public:
    TCancelamentoPedido(db::Conexao& conexao, TRegistroDeEventos* registro, TAmbienteCancelamento ambiente);

    // Finds the order; True when one that is not cancelled was found (then
    // `pedido` holds it). Refusals show their box and leave `pedido` empty.
    bool localizarLancamento(int tipoLancamento, const QString& numeroLancamento, TPedidoEncontrado& pedido);
    // Whether the last localizarLancamento could not read (the database out
    // of reach; told): the number typed is no refusal.
    bool buscaFalhou() const { return buscaFalhou_; }

    // Cancels the order found by localizarLancamento. True when the
    // transaction was committed (the log row follows; its failure only
    // makes the answer False). Every refusal and failure shows its box.
    // The transaction's first write is the key of the cancellation's
    // operation; when the COMMIT's answer is lost the look-up settles it,
    // and while it cannot, the cancellation is kept in the till's folder and
    // the next call only looks it up again.
    bool cancelarLancamento(int tipoLancamento, const QString& numeroLancamento, const QString& justificativa,
                            const TPedidoEncontrado& pedido);
    // Settles a cancellation left in doubt, or left stored without its
    // event-log row, by an earlier run (the form's start): the row is written
    // then (once) and the operator told; true when it was stored.
    bool resolverEscritaPendente();
    bool emDuvida() const { return emDuvida_; }
    static QString nomeArquivoEmDuvida() { return QStringLiteral("CancelamentoEmDuvida.txt"); }
    // The till's folder (empty: the installation folder).
    QString pastaDoCaixa;

    // The status line's text while the transaction runs (the form repaints it).
    std::function<void(const QString&)> aoMudarMensagem;
    // Runs inside the transaction after the given step letter ('a' to 'i'),
    // before the commit; for the tests of a failing step.
    std::function<void(char passo)> aposPasso;
    // Runs at "commit" (the plan kept, before the COMMIT), "confirmacao" (the
    // COMMIT answered) and "registro" (before the event-log row); for the
    // tests of a stop between them.
    std::function<void(const QString& ponto)> antesDoPasso;

    // Whether the last cancelarLancamento committed (also when its log row failed).
    bool gravado() const { return gravado_; }

    static QString mensagemJaCancelado() {
        return QStringLiteral("Este lançamento já fora cancelado anteriormente!");
    }
    // The order found is no longer the row under its key (cancelled and its
    // number sold again, or its lines changed, on another till since the search).
    static QString mensagemPedidoMudou(const QString& numero) {
        return QStringLiteral("O pedido %1 mudou em outro caixa depois da busca; nada foi cancelado. Busque o pedido "
                              "de novo ([F3] Buscar) e confira-o antes de cancelar.")
            .arg(numero.trimmed());
    }
    // The customer credit to give back changed on another till meanwhile.
    static QString mensagemCreditoMudou() {
        return QStringLiteral("O crédito do cliente mudou em outro caixa durante o cancelamento; nada foi gravado. "
                              "Tente de novo.");
    }

    // An instalment of the order was settled (on another till) after the
    // operator was asked about the settled ones.
    static QString mensagemParcelaQuitadaNoCaminho() {
        return QStringLiteral("Uma parcela deste pedido foi quitada enquanto o cancelamento era confirmado: nada foi "
                              "cancelado. Confirme o cancelamento novamente.");
    }
    // A settled instalment the operator was shown changed (on another till)
    // before the Yes was written; or an open one was paid meanwhile.
    static QString mensagemParcelaMudouNoCaminho(const QString& documento) {
        return QStringLiteral("A parcela %1 mudou em outro caixa enquanto o cancelamento era confirmado; nada foi "
                              "cancelado. Consulte o pedido de novo.")
            .arg(documento);
    }
    static QString mensagemParcelaPagaNoCaminho(const QString& documento) {
        return QStringLiteral("A parcela %1 foi paga em outro caixa enquanto o cancelamento era confirmado; nada foi "
                              "cancelado. Consulte o pedido de novo.")
            .arg(documento);
    }

private:
    bool buscarLancamento(const QString& numeroLancamento, TPedidoEncontrado& pedido);
    bool pedidoVinculadoANotaFiscal(const TPedidoEncontrado& pedido);
    // A settled instalment as the operator was asked about it.
    struct ParcelaQuitada {
        QString dsDocumento;
        Currency vlAmortizado;
        QDate dtPagamento;      // invalid when null
    };
    // `aceitas`: the settled instalments the operator was shown and took
    // (empty when there were none).
    bool confirmarParcelasQuitadas(const TPedidoEncontrado& pedido, QList<ParcelaQuitada>& aceitas);
    bool perguntarReaproveitarPrevenda(const TPedidoEncontrado& pedido);
    void executarTransacao(const TPedidoEncontrado& pedido, const QString& justificativa, bool reaproveitar,
                           const QList<ParcelaQuitada>& quitadasAceitas);
    // The log row of a stored cancellation, with the operation's conclusion
    // (`plano`), and the operator's message.
    bool concluirCancelamento(const TPedidoEncontrado& pedido, const QString& justificativa,
                              TPlanoDepoisDoCommit& plano, bool avisar);
    bool resolverEmDuvida(QDeadlineTimer prazo, bool aoAbrir);
    QString arquivoEmDuvida() const;
    // An order stored before its receipts named it: `creditoUsado` (its till
    // row) goes back to the customer's credit documents, the largest
    // amortisation first, counting on each only what the receipts naming
    // another sale did not settle (that sale gives its own back).
    void devolverCredito(db::Query& q, const TPedidoEncontrado& pedido, Currency creditoUsado);
    // The receipts of the settlement of the customer's credit that name the
    // order: each document their lines settled gets back what they took, and
    // the receipts go. False when none names it (stored before they did).
    bool devolverCreditoPelosRecibos(db::Query& q, const TPedidoEncontrado& pedido);
    // The order recorded what its settlement took (zero included): the
    // receipts that name it are all of it, and its till row gives nothing
    // back. False for an order stored before it did.
    bool creditoBaixadoGravado(const TPedidoEncontrado& pedido);
    // Gives each batch of the line back what the sale took from it.
    void devolverLote(db::Query& q, const TPedidoEncontrado::Item& item);
    QList<TChaveRecebivel> recebiveisMantidos_;   // of the last stored cancellation
    // The first live use of the customer's points since the order could be
    // counted (read under the transaction, after the order's row is held):
    // avisoPontosJaUsados's text, empty when there is none.
    QString pontosJaUsados_;
    QString lerPontosJaUsados(const TPedidoEncontrado& pedido);
    void passo(char p) {
        if (aposPasso) aposPasso(p);
    }
    void mensagem(const QString& texto) {
        if (aoMudarMensagem) aoMudarMensagem(texto);
    }

    db::Conexao& conexao_;
    TRegistroDeEventos* registro_;
    TAmbienteCancelamento ambiente_;
    bool gravado_ = false;
    bool buscaFalhou_ = false;
    db::Operacao operacao_;     // the same for the retries of one cancellation
    bool emDuvida_ = false;
    // What its file says of its COMMIT (a write found not stored is told by it).
    MomentoDaEscrita momentoEmDuvida_ = MomentoDaEscrita::CommitSemResposta;
    TPedidoEncontrado pedidoEmDuvida_;
    QString justificativaEmDuvida_;
    TPlanoDepoisDoCommit planoEmDuvida_;
};
