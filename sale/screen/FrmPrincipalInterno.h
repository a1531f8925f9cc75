#pragma once
// Inside the sale screen: how the item chain (TContextoItem's TTelaItem) and
// the liberation-password screen (IContextoLiberacao) see the form. Only the
// form's own source files include this header.

#include "core/FrmCancelamentoVenda.h"
#include "fiscal/item/TabelasFiscais.h"
#include "sale/screen/FrmPrincipal.h"

#include <QList>

// The screen as the item chain sees it: the product look-up, the grid, the
// totals, the mirror file and the fields, all forwarded to the form.
class TPrincipal::TelaItem : public TTelaItem {
public:
    explicit TelaItem(TPrincipal& principal) : p_(principal) {}

    const TLinhaProduto* selecionarProduto(const QString& codigo, const QString& tiposItem, int modo,
                                           const QString& somenteAtivos) override;
    bool setDadosItem(const TDadosItemTela& dados) override;
    bool produtoEstaEmPromocao(const QString& codigo) override;
    bool linhaEstaEmPromocao(const TLinhaProduto& linha) override;
    std::optional<std::vector<TComponenteKit>> componentesDoKit(int codigoKit, const QString& tiposItem) override;
    void calcularTotaisNF(double pDesconto) override;
    void gravarEspelhoVenda(const TItemNF& item) override;
    void atualizarCstNaGrid(int posicao, const QString& cst) override;
    void atualizarLinhaGridNFe(int posicao, const QString& quantidade, const QString& preco,
                               const QString& total) override;
    // The re-pricing of every line (retail/wholesale) asks for the grid to be
    // emptied and then one row per live line, in list order. The rows stay
    // where they are instead: each live line's row (its item number) gets
    // its new quantity, price and total, and cancelled rows keep their marks,
    // so rows and item numbers never drift apart.
    void limparGridVenda() override;
    void preencherGridDosProdutos(const QString& codigo, const QString& descricao, const QString& unidade,
                                  const QString& quantidade, const QString& preco, const QString& cfop) override;
    void mostrarTotaisIcmsST() override;
    void escreverCampo(CampoTela campo, const QString& texto) override;
    void focarCampo(CampoTela campo, bool selecionar) override;
    void colocarFocoNoCodigoNFE(bool selecionar) override;
    void desligarEnterComoTab() override;
    void ligarEnterComoTab() override;
    void comecarLinhasDeUmaLeitura() override;
    void terminarLinhasDeUmaLeitura() noexcept override;

private:
    TPrincipal& p_;
    // Index in listaDeItensNF of the next line the re-pricing rewrites; -1
    // outside a re-pricing.
    int proximaLinhaReprecificada_ = -1;
};

// The liberation-password screen's view of the form.
class TPrincipal::ContextoLiberacao : public IContextoLiberacao {
public:
    explicit ContextoLiberacao(TPrincipal& principal) : p_(principal) {}

    int vflagSenha() const override;
    QString nomeUsuarioLogado() const override;
    bool isNFC() const override;
    void setCdOperadorCancelamento(int cdPessoa) override;
    int cdOperadorCancelamento() const override;
    void setLancamentoDeOS(bool valor) override;
    QString dataServidor() const override;
    TRegistroDeEventos& registroDeEventos() override;

    QString textoDesconto() const override;
    void setTextoDesconto(const QString& texto) override;
    void aplicarPercentualDesconto(double percentual) override;
    Currency valorDesconto() const override;

    Currency valorTotalProdutos() const override;
    QString codigoDestinatario() const override;
    void cancelarTela(int tela, bool fazerPergunta, bool nfcCanceladaNaTela) override;

    void perguntarQualItemExcluir() override;
    void pagarEmTransferencia() override;
    void alterarPrecoUnitarioNFCe() override;
    void desbloquearcomanda() override;

    bool codigoVendaHabilitado() const override;
    void focarCodigoVenda() override;
    void focarCodigoNFe() override;

private:
    TPrincipal& p_;
};

// Shared by the form's source files.
namespace principal_interno {
// Writes a cell, creating its item when needed; a cell outside the grid is
// left alone.
void escreverCelula(QTableWidget* grid, int linha, int coluna, const QString& texto);
QString celula(const QTableWidget* grid, int linha, int coluna);
// Gives a field its text unless it holds it already: a field written with
// the text it shows is laid out and painted again for nothing.
void escreverCampo(QLineEdit* campo, const QString& texto);
// A number held as text (a pre-sale's number, the operator's code) as an
// integer; 0 when it is not a number.
int inteiroOuZero(const QString& numero);
// Whether a product's ItePromocao flag puts it on promotion.
bool flagDePromocao(const QString& dsPromocao);
// An edit of the NF-e tab painted as typed in (white) or as read-only
// (clInfoBk); habilitarCampo also opens or closes it.
void pintarCampo(QWidget* w, bool editavel);
void habilitarCampo(QWidget* w, bool sim);
// Entering and leaving the code field of the NF-e tab.
void entrarNoCodigoNFe(TPrincipal& p);
void sairDoCodigoNFe(TPrincipal& p);
// Inside a handler's catch: the failure being handled told where the
// operator looks ("<oQue>" and, below it, "Motivo: <reason>") and written to
// the program's log. Nothing escapes it, so the handler ends there instead
// of throwing on through the event loop.
void avisarFalhaNaTela(const QString& oQue) noexcept;
} // namespace principal_interno
