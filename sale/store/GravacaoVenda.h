#pragma once
// The store of a paid sale: every row of the sale is written in one
// transaction on the shop's connection, in this order: the customer's row
// read again and held to the commit (enfileirarClienteNaGravacao, sent
// without waiting and its answer conferred before the commit: a customer
// another till deleted stops the store, ErroClienteExcluido told as a
// warning with nothing stored), the claim of the
// loaded pre-sales and their tables (a till that lost the race for a
// pre-sale stops there), the launch number (Sequencial, under the engine's
// write lock held to the commit), the launch header (Lancto "F"), the
// renumbering of the items when some were cancelled, the item rows
// (IteLcto), batches and stock, the payment rows (Parcela, Recibo,
// IteRecibo, Caixa, MovConta), the cheques, the comandas of the loaded pre-sales, the customer's active flag, the
// components of composite products, the settlement with customer credit
// (which may do its work before the counter, reservarCredito), the
// card receivables (Lancto "B" with its Caixa and Parcela rows) and the use of
// a loyalty prize; after the commit the event-log entries. A failure of any
// step (the settlement and the comanda finish included) rolls everything back
// and tells the operator under "Erro ao salvar este pedido.".
//
// Windowless: the sale screen hands over its records and shift values in a
// TVendaParaGravar and reads numeroDaNota / statusLancto / sequenciaPainel
// back after the store.

#include "core/Objetos.h"
#include "platform/Excecao.h"
#include "platform/money/Currency.h"
#include "sale/store/ConfirmacaoLancamento.h"
#include "sale/store/MarcaDaVenda.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Conexao;
class Query;
struct RespostaAdiada;
QString mensagemBancoOcupado();
QString mensagemTempoEsgotado();
}
class IFinalizacaoComanda;
class ILiquidacaoCredito;
class TCliente;
class TDestinatario2G;
class TPagamentoComposto;
class TPremio;
class TParcela;
class TRegistroDeEventos;

// What the store reads of the sale screen. Pointers are not owned; the lists
// may be null when empty.
struct TVendaParaGravar {
    TLista<TItemNF>* listaDeItensNF = nullptr;                  // renumbered and costed by the store
    const TLista<TItemNF>* listaDeItensCancelados = nullptr;
    const TLista<TPrevenda>* listaDePrevendas = nullptr;
    const TLista<TPedido>* listaDePedidos = nullptr;
    // NF-e tab, launch type 2: the returns and transfers brought in (a
    // customer's return «G», a return to a supplier «K»/«M», a transfer
    // «Q»/«G»/«K»), each turned into this note once.
    const TLista<TDevCliente>* listaDeDevCliente = nullptr;
    const TDestinatario2G* dest = nullptr;                      // required
    const TImpostosNF* totaisNF = nullptr;                      // required
    const THospitalar* hospitalar = nullptr;
    TPagamentoComposto* pagamento = nullptr;                    // the cash part gets its receipt number
    Currency comissao;                                          // calcularComissaoItens, computed before the store
    const TLista<TProdutoComposto>* listaDeProdutosCompostos = nullptr;
    const QList<int>* listaDeMesas = nullptr;                   // tables of the loaded comandas
    const TCliente* clienteSelecionado = nullptr;               // the customer of the loyalty step
    const TPremio* premioFidelidade = nullptr;                  // the prize used in this sale (none: null)
    // The amount to invoice the customer's credit limit was compared with
    // at the payment screen and let through without a release: compared
    // again under the customer's lock inside the transaction (none: not).
    std::optional<Currency> limiteDeCreditoAConferir;
    // The limit and the open balance (instalments and pre-dated cheques)
    // that comparison read: a limit changed on another till since is told
    // as such (none: not known).
    std::optional<Currency> limiteDeCreditoVisto;
    Currency saldoDevedorVisto;

    // Later steps the store calls inside its transaction (not owned).
    // liquidacaoCredito: required only when the settlement is due (else the
    // sale is refused); finalizacaoComanda: null takes the database part
    // (TFinalizacaoComandaBanco over listaDeMesas, no turnstile files).
    ILiquidacaoCredito* liquidacaoCredito = nullptr;
    IFinalizacaoComanda* finalizacaoComanda = nullptr;

    // Settings and shift values.
    QString dataServidor;          // "dd/mm/yyyy"; re-read from the server at the start of the store
    // The date of the shift the sale belongs to ("dd/mm/yyyy", the date of its
    // opening): its Caixa rows carry it, whatever the calendar says when the
    // sale is stored (a shift may cross midnight). Empty: the server's date.
    QString dataDoTurno;
    QString codigoOperador;
    QString vTurno;
    QString numeroDoCaixaECF;
    QString vEmpresa;              // installation profile
    QString CNPJ_Emitente;
    bool isNFC = true;
    bool notaDeVenda = true;       // isNotaDeVenda: the note is a sale note
    int tipoLancamentoNFe = -1;    // the NF-e recipient form's launch type (RgTipo); 5 = "F11 Serviço"
    bool mostrarDescontoItemPrevenda = false;
    bool notaRestaurada = false;
    // The access key of the restored note (empty for any other sale): the
    // launch keeps it, and a note a launch already holds is not stored again.
    QString chaveAcessoNota;
    bool painel = false;           // usaSequenciaPainel(CNPJ_Emitente)
    // The sale pulses the drawer after its commit (gavetaDaVendaPaga): the
    // step goes into the sale's mark as due.
    bool abreGaveta = false;
    bool semFinanceiro = false;    // lancamentoSemFinanceiro of the closing road
    Currency custoFixoVariavel;    // a percentage
    QString vBaixaAutomatica_Credito;   // "S", "D" or "N"
    bool UsaDulmDelivery = false;
    QString textoBarraDeStatus;    // the first panel of the sale screen's status bar (cheque rows)
    // The issuer is one whose items keep their text in IteLcto.dsServico
    // (the installation profile's textoDeServico).
    bool textoDeServico = false;
    // The installation profile's servicoNosItens,
    // quantidadeConvertidaDaPrevenda and prevendasSemBaixa.
    bool servicoNosItens = false;
    bool quantidadeConvertidaDaPrevenda = false;
    bool prevendasSemBaixa = false;
    // For a cancellation entry of the log (cancelado other than "N").
    QString cdOperadorCancelamento;
    QString textoSubTotal;         // edtSubTotalC as shown ("R$ 1.234,56")
};

class TGravacaoVenda {
public:
    // `registro` writes the event log after the commit (may be null: no log).
    TGravacaoVenda(db::Conexao& conexao, TRegistroDeEventos* registro);

    // Stores the sale; True when committed. On failure: rollback, the error
    // box "Não foi possível salvar o lançamento de número: <n>. Motivo: <m>"
    // under "Erro ao salvar este pedido.", False. A sale already committed by
    // this object is never written again (True at once).
    bool salvarNotaFiscal_Fase2(TVendaParaGravar& venda, const QString& cancelado = QStringLiteral("N"));

    // Called inside the transaction, after the last write and right before
    // the commit, with what names the launch the sale is stored under (what
    // confirmarLancamento compares); a throw rolls the store back. The sale
    // screen marks its mirror files there, so that a stop between the commit
    // and their removal never brings a stored sale back, and a COMMIT left
    // unanswered is still known after the program stops.
    std::function<void(const TLancamentoReservado& lancamento)> antesDaConfirmacao;
    // Called before the transaction begins, with the mark the launch will
    // have if the counter gives the number expected (the number read before
    // the transaction, the server session of the connection as it stands):
    // the screen writes its mark there, so that at the commit it only
    // writes again what changed. A throw stops the store before anything is
    // written.
    std::function<void(const TMarcaVendaGravada& previsto)> antesDoContador;
    // Called when the COMMIT's answer was lost, with the mark of the launch
    // now marked so (momento): the screen writes its mark again, so that a
    // launch the next login finds not stored is told as the connection's
    // fall and not as a stop. A failure to write is only logged (the mark
    // written before the COMMIT stays).
    std::function<void(const TMarcaVendaGravada& marca)> semRespostaDoCommit;
    // The launch whose COMMIT went unanswered (set while confirmacaoPendente()).
    const std::optional<TLancamentoReservado>& lancamentoPendente() const { return pendente_; }
    // The operation of this sale (db/OperacaoUnica.h): made at its first
    // attempt, the same on every retry, registered first in each attempt's
    // transaction; what the look-up reads after a lost answer.
    const db::Operacao& operacao() const { return operacao_; }
    // The claim of the steps after the commit of a sale found stored after
    // the program stopped (the next login), from its mark: once, whoever
    // settles it (false: claimed already, or a mark of an older version that
    // names no operation). The sale's event-log row committed with the sale;
    // a sale stored by an older version, without it, gets it here. Throws on
    // failure.
    static bool registrarVendaGravada(db::Conexao& conexao, TRegistroDeEventos& registro,
                                      const TMarcaVendaGravada& marca);
    // What the last attempt reserved, with the operation and what the
    // event-log row needs: set right before antesDaConfirmacao is called
    // (the screen writes it into the mark).
    const std::optional<TMarcaVendaGravada>& marcaReservada() const { return reservado_; }

    // Set by the store (they stay after a rollback too).
    QString numeroDaNota;
    QString statusLancto;
    QString sequenciaPainel;
    QString dataServidor;          // the business date the store used
    bool gravada = false;          // committed: the sale is stored
    // The steps after the commit (order, panel ticket, turnstile, drawer)
    // claimed for this till with the operation's completion, so that a
    // login that finds the sale later runs none of them again. False when
    // that completion failed: such a login would run them a second time,
    // so the sale's mark must not outlive the commit then.
    bool passosReservados = false;
    // The comandas the store finished (with UsaDulmDelivery, through the
    // database finish): released at the turnstile once the sale is committed.
    QList<int> comandasParaLiberar;
    // Its COMMIT got no answer and the database could not be asked yet: the
    // next store looks the launch up first and writes nothing blindly.
    bool confirmacaoPendente() const { return pendente_.has_value(); }

    // Small routines of the store.
    static QString getStatusLancamento() { return QStringLiteral("F"); }
    static int getTipoLancamento() { return 6; }
    static int getTipoBaixaEstoque(bool alterarEstoque) { return alterarEstoque ? 1 : 0; }
    // Instalment count of the launch header and the receipts.
    static int getQtdParcelas(const TPagamentoComposto* pagamento, bool semFinanceiro, bool temPedidos);
    // "<launch>-<n>/<N>", its last ten characters when longer.
    static QString documentoParcela(const QString& lancamento, int n, int total);
    // The items get _numeroItem 1, 2, 3 ... in list order.
    static void renumerarItens(TLista<TItemNF>* itens);
    // The reason told when a statement of the store gave up waiting for a
    // lock another till holds.
    static QString mensagemBancoOcupado() { return db::mensagemBancoOcupado(); }
    // The reason told when the server did not answer within the command time-out.
    static QString mensagemTempoEsgotado() { return db::mensagemTempoEsgotado(); }
    // What the operator is told to do when the connection failed under the
    // store: nothing of the sale was written.
    static QString conselhoConexao() {
        return QStringLiteral(" Nada foi gravado; verifique a conexão e pressione F2 para gravar a venda novamente.");
    }
    // More cards than the receivables can hold under the sale's number.
    static QString mensagemCartoesDemais() {
        return QStringLiteral("Não é possível gravar os recebíveis destes cartões neste lançamento. "
                              "Reduza a quantidade de cartões.");
    }

private:
    // The COMMIT failed: whether it stored the sale is not known yet.
    class ErroCommitSemResposta : public Excecao {
    public:
        using Excecao::Excecao;
    };
    void gravar(TVendaParaGravar& v);
    // The tenders add up, part by part and to the amount due, before anything
    // is written (TPagamentoComposto::motivoParaNaoGravar); Excecao otherwise.
    void conferirPagamento(const TVendaParaGravar& v);
    void mostrarFalha(const QString& motivo) const;
    // Looks the pending launch up: false (told to the operator) when the
    // database cannot say yet; otherwise `gravado` tells.
    bool resolverConfirmacaoPendente(bool& gravado, QDeadlineTimer prazo);
    // The number and the counters' advance in one step (see reservarNumeroNotaFiscal).
    // The comandas the store's finish is expected to collect for the
    // turnstile, read before the transaction (none on a failure).
    QList<int> comandasPrevistas(const TVendaParaGravar& v);
    // The mark of the launch `numero` with the panel ticket `senhaPainel`
    // (empty: none).
    TMarcaVendaGravada marcaDoLancamento(const TVendaParaGravar& v, const QString& numero,
                                         const QString& senhaPainel) const;
    void salvarTabSequecial(const TVendaParaGravar& v);
    // A statement bound before the transaction with every value but the
    // launch number, which goes under `nomeDoNumero` in each of its `linhas`
    // rows (0: a single-row text) once the counter gives it.
    struct TInstrucaoPronta {
        std::unique_ptr<db::Query> q;
        QString nomeDoNumero;
        int linhas = 0;
        QString nomeDoNumeroSemLinha;   // also, outside the rows (the header before the items)
        // Also these fields of its rows (0: outside them): the number, or a
        // document made of it ("<number>-n/N" when `parcela` > 0).
        struct TCampo {
            int linha = 0;
            QString nome;
            int parcela = 0;
            int total = 0;
        };
        std::vector<TCampo> campos;
        // Where its answer goes (null: none is read).
        std::shared_ptr<const db::RespostaAdiada>* resposta = nullptr;
    };
    static QString sqlTabLancto();
    void vincularTabLancto(const TVendaParaGravar& v, db::Query& q);
    // The item rows; `prefixo` goes before the first statement's text.
    std::vector<TInstrucaoPronta> prepararTabIteLcto(TVendaParaGravar& v, const QString& prefixo);
    void executarComNumero(TInstrucaoPronta& instrucao);
    // PostgreSQL without pre-sales: the number's fields of a prepared
    // statement written as what the server holds once the counter has run
    // in the same flight (the till binds nothing under the counter's lock).
    void calcularNumeroNoServidor(TInstrucaoPronta& instrucao);
    // The launch number: once the counter's answer has come when the server
    // numbered the statements (waiting for it, when it has not).
    const QString& numeroDoLancamento();
    // While the payment rows are prepared ahead of the counter (PostgreSQL),
    // each statement goes into this list, bound but for the number, and is
    // sent once the number is known; otherwise it is sent at once.
    std::vector<TInstrucaoPronta>* preparando_ = nullptr;
    // The query a payment statement is written with: `q`, or a new one of the list.
    db::Query& instrucao(db::Query& q);
    // Sends it now (with its answer into `resposta`, when given), or leaves it to the list.
    void enviar(db::Query& q, std::shared_ptr<const db::RespostaAdiada>* resposta = nullptr);
    // A row numbered MAX + 1 of its table, whose numbering lock the
    // transaction holds: on PostgreSQL numbered by the insert itself and
    // sent as a payment statement; elsewhere read and inserted now.
    void inserirComNumeroDaTabela(db::Query& q, const QString& tabela, const QString& coluna, const QString& colunas,
                                  const QString& valores, const std::function<void(db::Query&)>& vincular);
    // Binds the number (or its document n/N) to `nome` of row `linha`, and
    // notes it in the list to bind again once the number is known.
    void paramNumero(db::Query& q, int linha, const QString& nome, int parcela = 0, int total = 0);
    // The bound statement's text prepared and kept on the connection.
    void prepararNaConexao(db::Query& q);
    void salvarTabIteLote(db::Query& q, const TItemNF& item);
    // The quantity each batch gave to each item line (IteLctoLote), so that
    // a cancellation gives back exactly what the sale took; sent with the
    // payment rows (bound ahead of the counter on PostgreSQL).
    void salvarTabIteLctoLote(db::Query& q, const TVendaParaGravar& v);
    // PostgreSQL: the batch and stock updates of every item in one statement,
    // bound before the transaction; null when there are none or when a
    // product (or an item's batch) repeats: then the item loop writes them.
    std::unique_ptr<db::Query> prepararEstoqueNumaInstrucao(const TVendaParaGravar& v);
    // Every stock row the sale moves held first, in the one order of every
    // writer of stock (core/EstoqueEmOrdem).
    void travarEstoqueEmOrdem(db::Query& q, const TVendaParaGravar& v);
    void salvarEstoqueProduto(db::Query& q, int codigo, int tipoBaixa, const QString& cfop, double quantidade);
    void salvarTabParcela(db::Query& q, TVendaParaGravar& v);
    void salvarParcelaAPrazo(db::Query& q, int n, int total, const TParcela& parcela, Currency desconto,
                             const QVariant& observacao);
    int salvarTabRecibo(db::Query& q, const TVendaParaGravar& v, const QString& documento, Currency valor);
    // A till row; the rows of one receipt go in as few statements as can be.
    struct TLinhaCaixa {
        int nrRecibo = 0;
        QString debitoCredito;
        QString participante;
        QString tPag;
        QString dsCaixa;
        QString dsExtenso;
        Currency valor;
    };
    void salvarTabCaixa(db::Query& q, const TVendaParaGravar& v, const QList<TLinhaCaixa>& linhas);
    // The till rows' insert of `linhas` rows; `recibo` is the receipt's
    // number as SQL (a parameter or a subquery) when the rows have one.
    static QString sqlCaixa(bool comRecibo, int linhas, const QString& recibo);
    void vincularCaixa(db::Query& q, const TVendaParaGravar& v, const QList<TLinhaCaixa>& linhas, qsizetype inicio,
                       int n);
    // The instalment paid on the spot.
    static QString sqlParcelaAVista();
    void vincularParcelaAVista(db::Query& q, int n, int total, Currency aVista);
    // PostgreSQL: that instalment, its receipt and line and the receipt's till
    // rows in one statement; gives the receipt's number and sets it in `caixa`.
    int salvarAVistaNumaInstrucao(db::Query& q, const TVendaParaGravar& v, int n, int total,
                                  Currency aVista, QList<TLinhaCaixa>& caixa);
    void salvarTabCheque(db::Query& q, const TVendaParaGravar& v);
    // The MAX + 1 locks of MovConta and Cheque the sale needs, all at once (once per store).
    void bloquearNumeracoesDaVenda(db::Query& q, const TVendaParaGravar& v);
    void atualizarPrevendasEMesas(bool faturado, db::Query& q, const TVendaParaGravar& v);
    void finalizarComandasDasPrevendas(db::Query& q, const TVendaParaGravar& v);
    void salvarTabIteComposicao(const TVendaParaGravar& v);
    // The settlement is due (refused when it has no implementation).
    static bool liquidacaoDevida(const TVendaParaGravar& v);
    void baixarComCreditoDoCliente(db::Query& q, const TVendaParaGravar& v);
    void salvarRecebiveisCartao(db::Query& q, const TVendaParaGravar& v);
    // The sale's event-log rows (the sale or its cancellation, and a
    // discount or release that waited for the number), bound before the
    // transaction with every value but the number: they go in the sale's
    // flight and commit with it.
    std::vector<TInstrucaoPronta> prepararRegistros(const TVendaParaGravar& v, const QString& hora);

    db::Conexao& conexao_;
    TRegistroDeEventos* registro_;
    QString cancelado_ = QStringLiteral("N");   // what salvarNotaFiscal_Fase2 was given
    int cdPessoa_ = 0;   // dest._CODIGO as an integer
    QDate hoje_;         // dataServidor, read once per store
    QDate diaDoCaixa_;   // the shift's date of the Caixa rows (hoje_ without one)
    bool numeracoesBloqueadas_ = false;   // this store's transaction holds its MAX + 1 locks
    Currency valorDoCabecalho_;           // Lancto.vlValor of the sale
    // PostgreSQL: the cash receipt's number, answered with the COMMIT.
    std::shared_ptr<const db::RespostaAdiada> reciboAdiado_;
    // PostgreSQL without pre-sales: the counter's answer, which comes with
    // the writes' (numeroNoServidor_: the writes take their number from it).
    bool numeroNoServidor_ = false;
    std::shared_ptr<const db::RespostaAdiada> contadorAdiado_;
    // The look at the sale's customer, sent first in the transaction without
    // waiting (core/ClienteNaGravacao.h): conferred as soon as its answer is
    // there, and at the latest before the commit.
    std::shared_ptr<const db::RespostaAdiada> clienteAdiado_;
    QString nomeDoCliente_;
    void conferirCliente() const;
    void conferirNotaAindaNaoGravada(db::Query& q, const TVendaParaGravar& v);
    bool painelAdiado_ = false;
    std::optional<TLancamentoReservado> pendente_;
    db::Operacao operacao_;
    // What the last attempt reserved (a retry that finds the key taken was stored under it).
    std::optional<TMarcaVendaGravada> reservado_;
};

