#pragma once
// "Baixa de documentos": the operator picks a customer, sees his open
// instalments of store-credit sales in a check list, ticks them or types the
// amount to settle, may add a surcharge or (with permission 726 or a
// supervisor) a discount, splits the money over the tenders and confirms
// with F2. The store (customers/BaixaParcelas.h) writes everything in one
// transaction; after the commit the cheques are registered, the card part
// becomes a card-company receivable and the receipt is offered, through
// IPosBaixa; then the form closes.
//
// Each line of the list is a typed record (TParcelaAberta) kept beside the
// item; the item shows its text, whose " |" fields the shared splitter reads.
//
// Keys: F2 confirm, F3 discount mode, F4 close, F8 percentage discount, F10
// tick every instalment of one launch, F11 list one launch only.

#include "core/PassosDepoisDoCommit.h"
#include "customers/BaixaParcelas.h"
#include "customers/ReceberCartao.h"
#include "payment/ChequesLiquidacao.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class TCampoData;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QToolButton;
class TRegistroDeEventos;
class TTabelaPermissoes;

namespace db {
class Conexao;
}

// What follows a stored settlement outside this form: the receipts, the card
// receivable and the interest form. The least behaviour (TPosBaixaPendente)
// shows nothing of its own, leaves a line in the program's log and reports
// the card part as pending.
struct IPosBaixa {
    virtual ~IPosBaixa() = default;
    // The receipt of the settlement just stored: 40 columns, or A4.
    virtual void imprimirRecibo(const TResultadoBaixa& resultado, const TDadosBaixa& dados, bool quarentaColunas,
                                bool imprimirRestante) = 0;
    // The card part as a card-company receivable of `dataNegocio` (the
    // settlement's business date, also when a stop left the step to a later
    // day), stored under `operacao` (made before the settlement's COMMIT: a
    // receivable stored before a stop is never stored again): stored, not
    // stored (it stays pending), or in doubt (its COMMIT had no answer: it
    // may be stored, and is looked up when the card form opens again, so it
    // is never told as pending). A key taken in its place (the
    // first one claimed by the look-up of a store in doubt) goes to
    // `guardarChave` before anything is stored under it, so that the
    // settlement's file always names the key its card part is stored under.
    virtual SituacaoRecebivel lancarCartao(Currency valor, const QString& lancamento, int cdCliente, const QDate& dataNegocio,
                                           const db::Operacao& operacao,
                                           const std::function<bool(const db::Operacao&)>& guardarChave) = 0;
    // The interest and fines of the overdue instalments of the customer on
    // the form; true when it ran (the list is read again afterwards).
    virtual bool calcularJuros(QWidget* pai) = 0;
};

class TPosBaixaPendente : public IPosBaixa {
public:
    void imprimirRecibo(const TResultadoBaixa& resultado, const TDadosBaixa& dados, bool quarentaColunas,
                        bool imprimirRestante) override;
    SituacaoRecebivel lancarCartao(Currency valor, const QString& lancamento, int cdCliente, const QDate& dataNegocio,
                                   const db::Operacao& operacao,
                                   const std::function<bool(const db::Operacao&)>& guardarChave) override;
    bool calcularJuros(QWidget* pai) override;
};

// The shift's values the form needs.
struct TContextoBaixa {
    db::Conexao* conexao = nullptr;
    const TTabelaPermissoes* permissoes = nullptr;
    TRegistroDeEventos* registro = nullptr;   // the event log (none: not written)
    IPosBaixa* posBaixa = nullptr;            // none: TPosBaixaPendente
    QString nomeUsuarioLogado;
    QString codigoOperador;
    int turno = 0;
    int caixa = 0;
    QDate dataNegocio;                        // the business date
    QString baixaAutomaticaCredito;           // "S": the credit tender consumes the customer's credit
    QString modeloImpressora;
    QString textoBarraDeStatus;               // for the cheques' registration
    bool valorBruto = false;                  // PerfilInstalacao::baixaComValorBruto
    bool creditoSemConferencia = false;       // PerfilInstalacao::creditoSemConferencia
    bool descontoContasAReceber = false;      // PerfilInstalacao::descontoContasAReceber
    // The machine's date: the business date's stand-in when none is given.
    std::function<QDate()> hoje = [] { return QDate::currentDate(); };
    // The business date, or without one the machine's: the day the cash rows
    // take, the settlement date proposed and the one the date question
    // compares with (never the machine's while a business date is known: its
    // clock may stand apart from the server's, or already in the next day).
    QDate diaDoNegocio() const { return dataNegocio.isValid() ? dataNegocio : hoje(); }
    // The registration of the settlement's cheques (default: the cheque
    // dialog in its settlement case); true when they were written.
    std::function<bool(QWidget* pai, Currency valor, const TDadosLiquidacaoCheques& dados)> registrarCheques;
    // The till's folder: a settlement waits there (BaixaEmDuvida.txt) from
    // before its COMMIT until what follows it is done, and one whose COMMIT
    // had no answer until the look-up settles it (empty: the installation
    // folder).
    QString pastaDoCaixa;
    // For tests: runs with the file written, before the COMMIT ("commit"),
    // once the COMMIT is answered, before the file says so ("confirmacao"),
    // and before each step that follows it ("cheques", "cartao", "recibo");
    // what it throws stops the steps there, as a stop of the program would.
    std::function<void(const QString& passo)> antesDoPasso;
};

class TFrmReceberParcial : public QDialog {
    Q_OBJECT
public:
    explicit TFrmReceberParcial(TContextoBaixa contexto, QWidget* pai = nullptr);
    ~TFrmReceberParcial() override;

    // Fills the list of customer `codigo`, one launch only when
    // `numeroLancamento` is not empty.
    void montaParcelas(const QString& codigo, const QString& numeroLancamento);
    // After a settlement refused because another till changed its
    // instalments: the list read again, and what the operator reads of each
    // instalment he marked (its balance as listed and as it stands now).
    QString parcelasMudadasPorOutroCaixa(const TDadosBaixa& d);
    // Empties the customer display, the list and every amount (the customer
    // code too with `limparCodigo`).
    void limparDadosDoCliente(bool limparCodigo);
    // Shows the customer chosen in the combo.
    void carregarDadosDoCliente();

    void somarParcelasMarcadas();
    void selecionarParcelasPeloValor();
    void habilitarContaBancaria();

    // Handlers, public for the menu entries and tests.
    void BtnConfirmarClick();
    void EdtCdClienteExit();
    void CbxClienteExit();
    void EdtBaixaExit();
    void EdtAcrescimoExit();
    void EdtSomaChequeExit();
    void EdtCreditoExit();
    void tenderExit(QLineEdit* edit);
    void SpeedButton1Click();
    void BtnMarcarTodasClick();
    void Button1Click();
    void BtnSelecionadasClick();
    void selecionarParcelasDeUmLancamento();  // F10
    void selecionarApenasUmLancamento();      // F11
    void habilitarDesconto(bool emPorcentagem);   // F3, F8
    void BtnJurosClick();
    void CbnmBancoChange();

    // The typed record of a list line.
    const TParcelaAberta& parcelaDaLinha(int linha) const;
    bool modoDesconto() const { return modoDesconto_; }
    int cont = 0;
    int parcSel = 0;
    bool usaControleBancario = false;
    Currency auxiliarAcrescimo;
    Currency vTotalSelecao;
    QString ultimoLancamentoMarcado;
    // What the last store left (receipt number, partial text...).
    const TResultadoBaixa& ultimaBaixa() const { return ultimaBaixa_; }
    // A settlement whose COMMIT had no answer and that the look-up has not
    // settled yet: the form is frozen (what would change it is refused) and
    // F2 only looks it up again.
    bool emDuvida() const { return emDuvida_.has_value(); }
    QString mensagemEmDuvida() const;
    static QString nomeArquivoEmDuvida() { return QStringLiteral("BaixaEmDuvida.txt"); }

    QLineEdit* EdtCdCliente = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CbxCliente = nullptr;
    QLineEdit* EdtSomaCheque = nullptr;
    QLineEdit* EdtTotal = nullptr;
    QLineEdit* EdtBaixa = nullptr;
    TCampoData* DtBaixas = nullptr;
    QLineEdit* EdtAcrescimo = nullptr;
    QCheckBox* CbImprime = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* EdtDinheiro = nullptr;
    QLineEdit* EdtBoleto = nullptr;
    QLineEdit* edtTransf = nullptr;
    QLineEdit* edtPix = nullptr;
    QLineEdit* EdtDeposito = nullptr;
    QLineEdit* EdtChequeV = nullptr;
    QLineEdit* EdtChequeP = nullptr;
    QLineEdit* EdtCredito = nullptr;
    QLineEdit* edtCartao = nullptr;
    QLineEdit* EdtObs = nullptr;
    QComboBox* CbnmBanco = nullptr;
    QComboBox* CbConta = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnJuros = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QLineEdit* EdtEndereco = nullptr;
    QLineEdit* MskCep = nullptr;
    QLineEdit* EdtTelefone = nullptr;
    QLineEdit* Edtcidade = nullptr;
    QLineEdit* CbxEstado = nullptr;
    QLineEdit* EdtRazaoSocial = nullptr;
    QLineEdit* EdtBairro = nullptr;
    QLineEdit* EdtCnpjCpf = nullptr;
    QLineEdit* EdtIERG = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label10 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QPushButton* BtnMarcarTodas = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BtnSelecionadas = nullptr;
    QLabel* LblCredito = nullptr;
    QLabel* LblListados = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Confirmar1 = nullptr;     // F2
    QAction* HabilitarDesconto1 = nullptr;   // F3
    QAction* Sair1 = nullptr;          // F4
    QAction* DescontoPorcentagem1 = nullptr;   // F8
    QAction* SelecionarLancamento1 = nullptr;  // F10
    QAction* ApenasUmLancamento1 = nullptr;    // F11

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void montarTela();
    void FormCreate();
    void CbxClienteChange(const QString& texto);
    void CbxClienteSelect(int indice);
    void CheckListBox1ClickCheck(QListWidgetItem* item);
    void adicionarLinha(const TParcelaAberta& p, bool marcada, bool habilitada);
    void marcar(int linha, bool marcada);
    bool marcada(int linha) const;
    QString codigoDoCliente() const;   // field 2 of the combo's text
    Currency lerCreditoCliente();
    // The amount rewritten with two places; false (told) when unreadable.
    bool reescrever(QLineEdit* edit) const;
    bool conferirEPerguntar(Currency valor, Currency acrescimo, const TRecebimentoBaixa& t);
    TRecebimentoBaixa recebimentoDaTela() const;
    TDadosBaixa dadosDaTela() const;
    // The settlement in doubt, or stored with steps still to do: its plan
    // (the operation, what the steps need, which are done), looked up and
    // finished once stored.
    struct TBaixaEmDuvida {
        TPlanoDepoisDoCommit plano;
        TDadosBaixa dados;
        TResultadoBaixa resultado;
        bool imprimir = true;
        bool imprimirRestante = true;
    };
    // What follows the commit, each step once and marked as it is done:
    // the cheques, the card part, the receipt; then the settlement is
    // concluded and its file goes.
    // `antesDoRecibo` runs once the cheques and the card part are behind
    // (before the receipt is offered, or at the end when it was offered
    // before a stop), with the steps that ran and were not done, and those
    // that had nothing to do (cheques where the installation registers
    // none), and the card part when its store is in doubt: the operator's
    // word on a resumed settlement is said then, true.
    void depoisDaGravacao(TBaixaEmDuvida& b,
                          const std::function<void(const QStringList& naoFeitos, const QStringList& semNada,
                                                   const QStringList& emDuvida)>& antesDoRecibo = {});
    void oferecerRecibo(const TDadosBaixa& d);
    QString arquivoEmDuvida() const;
    // Looks the settlement in doubt up; true when it was settled (stored or
    // not), false when still in doubt. `aoAbrir`: left by an earlier run of
    // the form or of the program.
    bool resolverEmDuvida(QDeadlineTimer prazo, bool aoAbrir);
    // While in doubt: tells the operator and returns true.
    bool recusadoEmDuvida();

    TContextoBaixa ctx_;
    TPosBaixaPendente posPendente_;
    std::vector<TParcelaAberta> parcelas_;   // the records of the list, by item data
    QString lancamentoListado_;              // the launch the list was read for (empty: all)
    bool modoDesconto_ = false;
    bool ocupado_ = false;      // a handler runs: the focus-out of its boxes is not an exit
    TResultadoBaixa ultimaBaixa_;
    db::Operacao operacao_;     // of the settlement being confirmed, the same for its retries
    std::optional<TBaixaEmDuvida> emDuvida_;
};

// The single instance while the form is open (the interest form and the
// cheque dialog read it).
extern TFrmReceberParcial* FrmReceberParcial;

// The context of the logged shift (the sale screen and DModulo).
TContextoBaixa contextoBaixaDoCaixa();
// The menu's door "Baixar Crediário...": permission 26 at "B", then the form,
// modal, freed when it closes.
void abrirBaixaDeCrediario(QWidget* pai = nullptr);
// At the till's start: a settlement the last run left in its file (in
// doubt, or stored with steps after its commit not done) is settled and
// finished, each step once and told once, without the form on screen;
// nothing when there is none.
void retomarBaixaPendente(QWidget* pai = nullptr);
