#pragma once
// "Cadastro de Clientes": lists and filters the customers, shows a record,
// creates, alters and deletes customers, keeps their telephones, fills the
// address from the CEP service, shows the map, makes a loyalty card number,
// and, where the installation keeps them, holds maintenance contracts and
// opens their preventive visits. Derived from the base registration form.
//
// The rules and the store live in CadastroCliente, ConsultaClientes,
// CadastroTelefone and ContratosClientes; this form reads its controls into
// a TRegistroCliente and back.

#include "core/CepWeb.h"
#include "customers/CadastroCliente.h"
#include "customers/CadastroTelefone.h"
#include "customers/ConsultaClientes.h"
#include "customers/PendenciaCadastro.h"
#include "customers/FrmMdCadastro.h"

#include <QDate>

#include <functional>
#include <vector>

class QCheckBox;
class TCampoData;
class QPlainTextEdit;
class TGrupoOpcoes;
class TTabelaPermissoes;

namespace db {
class Conexao;
}

// What the form needs of the shift and the installation.
struct TContextoCadastroCliente {
    db::Conexao* conexao = nullptr;
    const TTabelaPermissoes* permissoes = nullptr;
    QString codigoOperador;
    QDate dataNegocio;
    bool contratos = false;               // maintenance contracts and calls
    bool descontoContasAReceber = false;  // caption of the location field
    bool matrizDoCliente = false;         // parent company, single invoice, no boleto
    bool descontoCliente = false;         // the cash-discount field is shown
    bool simplesNacional = false;         // "Isento de ICMS" hidden
    Currency limiteCredito;               // a new customer's credit limit
    TConfigCep cep;
    // The till's folder, where a keyed write left in doubt waits for the
    // form's next opening (empty: the installation folder).
    QString pastaDoCaixa;
    // The machine's date (the contract visits).
    std::function<QDate()> hoje = [] { return QDate::currentDate(); };
};

// The context of the logged shift (the sale screen and DModulo).
TContextoCadastroCliente contextoCadastroClienteDoCaixa();
// The menu's door: one form, shown modally, freed when it closes.
void abrirCadastroDeCliente(QWidget* pai = nullptr);

class TFrmCdCliente : public TFrmMdCadastro {
    Q_OBJECT
public:
    explicit TFrmCdCliente(TContextoCadastroCliente contexto, QWidget* pai = nullptr);
    ~TFrmCdCliente() override;

    // Form fields.
    QString PARAM = QStringLiteral("Cliente");
    bool Clickou = false;
    bool vcheck = false;
    bool salvouOCiente = false;
    QString cnpjAnterior;
    TVetorSped vetorSpedAntes;
    // The stored rows of the customer shown, as read with it: what an
    // alteration rests on.
    TLidoCliente lidoDoCliente_;
    // The inclusion being saved: its key kept for every retry until it is
    // stored (or a new record begins), so a retry never stores it twice.
    db::Operacao inclusao_;
    // Its outcome not known: the key (and the name it was saved with) stays
    // for the next inclusion, this form's or the next opening's, until the
    // key settles it.
    bool inclusaoEmDuvida_ = false;
    QString inclusaoNome_;
    // The save looked and found no other customer with the CPF/CNPJ (the
    // operator was not asked).
    bool documentoSemOutro_ = false;
    // The same for the alteration being saved.
    db::Operacao alteracao_;
    // Visits of a contract whose COMMIT answer was lost, the server out of
    // reach for the look-up: their key and how the operator reads them, kept
    // until the key settles them (the next click does, before any question).
    db::Operacao chamados_;
    QString chamadosOQue_;
    // The deletion whose answer was lost, and the customer it was for:
    // deleting that customer again settles it.
    db::Operacao exclusao_;
    int exclusaoDe_ = 0;
    // The visits opened: told, and the form back to browsing.
    void chamadosAbertos(const QString& mensagem);

    void FormActivate();
    void consultarClientes();
    void carregarCliente();
    // The same for a move of the operator: a failure is told, the data tab
    // left empty, nothing thrown.
    void carregarClienteOuDizer();
    void bloquearCampos();
    void liberarCampos();
    void carregarVendedores();
    // The record on screen, and the record into the controls.
    TRegistroCliente lerDoFormulario() const;
    void mostrarCliente(const TRegistroCliente& c);
    // The list row shown (nullptr with an empty list).
    const TLinhaCliente* linhaDaLista() const;
    const std::vector<TLinhaCliente>& linhas() const { return linhas_; }

    // Overrides of the base.
    void BtnMdNovoClick() override;
    void BtnMdSalvarClick() override;
    void BtnMdAlterarClick() override;
    void BtnMdExcluirClick() override;
    void BtnMdPrimeiroClick() override;
    void BtnMdProximoClick() override;
    void BtnMdAnteriorClick() override;
    void BtnMdUltimoClick() override;
    void BtnMdCancelarClick() override;
    void BtnMdImprimirClick() override;
    void PgCtrolMdCadastroChange() override;
    void TBSheetMdCadastroConsultaEnter() override;
    void CmbConsultaClick() override;
    void DBGrid1DblClick() override;
    QColor corDoTextoDaLinha(int linha) const override;
    void DBGrid1TitleClick(int coluna);

    // Entry rules.
    void RgPessoaDClick();
    void RgTpVencimentoClick();
    bool EdtDiasExit(bool segundo);
    bool EdtCepExit();
    bool EdtCdMatrizExit();
    void SpdBtnCEPClick();
    void BtBtnMapaClick();
    void BtnCriarNrCartaoClick();
    void SBtnTelefoneClick();
    void CbxEstadoChange();
    void CbxCidadeChange();
    void carregarTelefonesDoCliente();
    // Nothing of the customer shown before stays on the data tab (its
    // telephones included) for an alteration or a reading to rest on.
    void esquecerCliente();
    // Contracts.
    void Button1Click();

    // Controls of the list tab.
    TGrupoOpcoes* RgPessoa = nullptr;
    TGrupoOpcoes* RGAtvInatv = nullptr;
    TGrupoOpcoes* RGTipoCliente = nullptr;
    QCheckBox* ChkBTpcliente = nullptr;
    QComboBox* CBTpCliente = nullptr;
    QLineEdit* EdtcdTpCliente = nullptr;
    TCampoData* dtData1 = nullptr;
    TCampoData* dtData2 = nullptr;
    QLabel* LblA = nullptr;
    QLabel* LblListados = nullptr;
    // Data tab.
    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtNome = nullptr;
    TGrupoOpcoes* RgPessoaD = nullptr;
    QCheckBox* CkbAtivosD = nullptr;
    TCampoData* DtCadastro = nullptr;
    QLineEdit* EdtFormaReceb = nullptr;
    QPlainTextEdit* MmCliente = nullptr;
    QLineEdit* EdtHomePage = nullptr;
    QLineEdit* EdtEmail = nullptr;
    QLineEdit* EdtEmail_Danfe = nullptr;
    QLineEdit* edtComissao = nullptr;
    QCheckBox* ckbIndIEDest = nullptr;
    QComboBox* CbBtpCli = nullptr;
    QLineEdit* EdtcdtpCli = nullptr;
    QLineEdit* EdtLimite = nullptr;
    QComboBox* CbxRegiao = nullptr;
    QLineEdit* EdtCdRegiao = nullptr;
    QComboBox* CbxVendedor = nullptr;
    QLineEdit* EdtCdVendedor = nullptr;
    QCheckBox* ckRestricao = nullptr;
    QLineEdit* EdtMotivo = nullptr;
    QCheckBox* CkAtacado = nullptr;
    QCheckBox* CkVista = nullptr;
    QLabel* Label15 = nullptr;
    QLineEdit* EdtLocalizacao = nullptr;
    QLineEdit* EdtPrevenda = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* EdtDescVista = nullptr;
    QLineEdit* EdtDescPrazo = nullptr;
    QLabel* LblInscMunicipal = nullptr;
    QLineEdit* MskInscricaoMunic = nullptr;
    QCheckBox* ckbIsento = nullptr;
    QLabel* LblMatriz = nullptr;
    QLineEdit* EdtCdMatriz = nullptr;
    QCheckBox* CbxFaturaUnica = nullptr;
    QCheckBox* CbxNaoEmiteBoleto = nullptr;
    QLineEdit* EdtEndereco = nullptr;
    QLineEdit* EdtNumero = nullptr;
    QLineEdit* EdtComplemento = nullptr;
    QLineEdit* EdtBairro = nullptr;
    QLineEdit* EdtCep = nullptr;
    QPushButton* SpdBtnCEP = nullptr;
    QPushButton* BtBtnMapa = nullptr;
    QComboBox* CbxEstado = nullptr;
    QComboBox* CbxCidade = nullptr;
    QLineEdit* EdtCdMunicipio = nullptr;
    QLineEdit* EdtCidade = nullptr;
    QLabel* LblCpf = nullptr;
    QLineEdit* MskCpf = nullptr;
    QLabel* LblIdentidade = nullptr;
    QLineEdit* EdtIdentidade = nullptr;
    QLabel* LblIdade = nullptr;
    QLineEdit* MskNascimento = nullptr;
    QLabel* LblNaruralidade = nullptr;
    QLineEdit* EdtNaturalidade = nullptr;
    QLineEdit* MskInscricao2 = nullptr;
    QLabel* LblCgc = nullptr;
    QLineEdit* MskCgc = nullptr;
    QLabel* LblInscricao = nullptr;
    QLineEdit* MskInscricao = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EdtRazao = nullptr;
    QLabel* LblContato = nullptr;
    QLineEdit* EdtContato = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EdtTelContato = nullptr;
    QLabel* LblRamalContato = nullptr;
    QLineEdit* EdtRamalContato = nullptr;
    QComboBox* CbxTelefone = nullptr;
    QLineEdit* EdtRamal = nullptr;
    QLineEdit* EdtTipoTel = nullptr;
    QPushButton* SBtnTelefone = nullptr;
    // Vencimentos tab.
    QWidget* TabSheet1 = nullptr;
    QLabel* Label10 = nullptr;
    TGrupoOpcoes* RgTpVencimento = nullptr;
    QLabel* LblDias = nullptr;
    QLineEdit* EdtDias = nullptr;
    QLabel* LblDia2 = nullptr;
    QLineEdit* EdtDia2 = nullptr;
    QLabel* LblCadastro = nullptr;
    QLabel* LblCartao = nullptr;
    QLineEdit* EdtnrCartao = nullptr;
    QPushButton* BtnCriarNrCartao = nullptr;
    // Contratos tab.
    QWidget* TbSheetContratos = nullptr;
    QLineEdit* EdtContrato = nullptr;
    QLineEdit* EdtDataChegada = nullptr;
    QLineEdit* EdtDataSaida = nullptr;
    QLineEdit* EdtVisitas = nullptr;
    QComboBox* CBStatus = nullptr;
    QComboBox* CbxEquipamento = nullptr;
    QLineEdit* EdtNrObjeto = nullptr;
    QLineEdit* EdtEquipamento = nullptr;
    QLineEdit* EdtRamais = nullptr;
    QLineEdit* Edtoutros = nullptr;
    QComboBox* CBTecnico = nullptr;
    QLineEdit* CBCodigoTec = nullptr;
    QPushButton* Button1 = nullptr;
    // Relatórios tab.
    QWidget* TbSheetRelatorio = nullptr;
    TGrupoOpcoes* RadioGroup1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TCampoData* dtInicio = nullptr;   // "Período Inicial" ... to
    TCampoData* dtFim = nullptr;
    TGrupoOpcoes* RadioGroup2 = nullptr;   // "Periodo": which contract date the period applies to

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void montarControles();
    void preencherListas();
    db::Conexao& conexao() const { return *ctx_.conexao; }
    // The keys of writes left in doubt, beside the till.
    TPendenciasCadastro pendencias() const { return TPendenciasCadastro(ctx_.pastaDoCaixa); }
    bool permitido(const QString& nivel);
    void registrarEvento(const QString& evento, int codigo);
    void salvarNovo();
    void salvarAlteracao();
    // After a save: the list again, and the record of its row read as
    // stored, so that the next alteration rests on what is shown.
    void mostrarComoGravado();
    void selecionarVendedor(int codigo);
    void pintar(QWidget* w, bool editavel);
    // The edits that view mode makes read-only and edit mode editable.
    std::vector<QLineEdit*> editaveis() const;
    bool validarValor(QLineEdit* edit);
    // The check a field gets when the focus leaves it (an amount, the due
    // days, the CEP, the head office) or its clean-up (the registrations
    // keep their digits); false when refused (the operator told, the focus
    // back in it). The save runs it on the field the keys are still in.
    bool sairDoCampo(QLineEdit* e);
    void mostrarDatasContrato(const QDate& inicio, const QDate& fim);

    TContextoCadastroCliente ctx_;
    std::vector<TLinhaCliente> linhas_;
    struct Item {
        QString nome;
        int codigo = 0;
    };
    std::vector<Item> tipos_;
    std::vector<Item> regioes_;
    std::vector<Item> vendedores_;
    std::vector<std::pair<QString, QString>> municipios_;   // name, code of the chosen state
    std::vector<TTelefoneCliente> telefonesDoCombo_;
    std::vector<Item> tecnicos_;
    std::vector<Item> equipamentos_;
    bool consultando_ = false;
    bool saindo_ = false;
};
