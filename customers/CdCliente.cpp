/*
 * Runs the customer form: a filtered list, the data and due-date tabs and, where kept, contracts
 * with their service calls. The chosen list row is read again from the database, spread over the
 * fields by mostrarCliente and collected by lerDoFormulario on saving, while the rows as read wait
 * in lidoDoCliente_ for the alteration to rest on. Inclusion, alteration, deletion and the opening
 * of calls each go out under a db::Operacao key, kept while the outcome is in doubt so that a
 * retry settles the first attempt. The base form's status chooses between inclusion and alteration
 * and tells whether a tab change may reload the record.
 */
#include "customers/CdCliente.h"
#include "customers/CadastroTelefone.h"

#include "core/EscritaEmDuvida.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/FuncoesFormulario.h"
#include "core/LogEventos.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "customers/CdTelefone.h"
#include "customers/ContratosClientes.h"
#include "customers/RespostaDaConsulta.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/GrupoOpcoes.h"
#include "customers/VerMapa.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/ColunasPeloConteudo.h"
#include "platform/ui/Mensagem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace {

const QString TITULO_ATENCAO = QStringLiteral("Atenção");

// The grid's columns: title and the list's column.
const std::pair<const char*, const char*> COLUNAS_GRADE[] = {
    {"Código", "Codigo"},       {"Cliente", "Cliente"},   {"Nr_Contrato", "Nr_Contrato"},
    {"Limite_Crédito", "Limite_Credito"}, {"Endereço", "Endereco"}, {"Bairro", "Bairro"},
    {"Cidade", "Cidade"},       {"Complemento", "Complemento"}, {"CEP", "CEP"},
    {"Estado", "Estado"},       {"Número", "nrNumero"},
};

// The key filter of the house number: a typed space becomes the null character, other characters
// pass unchanged.
void soEspacoNao(QChar& c) {
    if (c == QLatin1Char(' ')) c = QChar();
}

// An invalid date stands for none and gives an empty text.
QString dataTexto(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Needs two digits for day and month and four for the year: 05/03/2024 is read, 5/3/24 gives an
// invalid date, the same result as a blank text.
QDate textoData(const QString& t) { return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")); }

// The till's business date (the server's, read when the shift started),
// what a new customer, a new contract and the look-up by registration
// default to; the computer's clock may be days apart. Without a shift, today.
QDate diaDoNegocio(const TContextoCadastroCliente& c) {
    return c.dataNegocio.isValid() ? c.dataNegocio : QDate::currentDate();
}

// Blank, non-numeric and overflowing texts all give 0, which the code fields treat as none: "12"
// gives 12, "12a" gives 0.
int inteiroOuZero(const QString& t) {
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// The order counts: the controls are built first, then shown or hidden by the context, then the
// lists are filled, and only after that are pending writes taken over and the list tab shown.
TFrmCdCliente::TFrmCdCliente(TContextoCadastroCliente contexto, QWidget* pai)
    : TFrmMdCadastro(pai), ctx_(std::move(contexto)) {
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));
    // "&Excluir" does not end the dialog here.
    excluirEncerra = false;
    montarControles();

    // Creation.
    if (ctx_.descontoContasAReceber) Label15->setText(QStringLiteral("Desc C Receber"));
    Label8->setVisible(ctx_.descontoCliente);
    EdtDescVista->setVisible(ctx_.descontoCliente);
    const int abaContratos = PgCtrolMdCadastro->indexOf(TbSheetContratos);
    const int abaRelatorio = PgCtrolMdCadastro->indexOf(TbSheetRelatorio);
    // The contract and report tabs come and go together, as both use lists that preencherListas
    // reads only when the installation keeps contracts.
    PgCtrolMdCadastro->setTabVisible(abaContratos, ctx_.contratos);
    PgCtrolMdCadastro->setTabVisible(abaRelatorio, ctx_.contratos);
    PgCtrolMdCadastro->setTabVisible(PgCtrolMdCadastro->indexOf(TBSheetMdCdRelatorio), false);
    ckbIsento->setVisible(!ctx_.simplesNacional);
    for (QWidget* w : std::initializer_list<QWidget*>{EdtCdMatriz, LblMatriz, CbxFaturaUnica, CbxNaoEmiteBoleto})
        w->setVisible(ctx_.matrizDoCliente);
    dtData1->setDate(diaDoNegocio(ctx_));
    dtData2->setDate(diaDoNegocio(ctx_));
    // The combo's index is cast straight to FiltroCliente and back, so the texts must come in the
    // order of that enumeration.
    CmbConsulta->addItems(textosDosFiltrosDeCliente());
    CmbConsulta->setCurrentIndex(static_cast<int>(FiltroCliente::Nome));
    preencherListas();
    // Writes of an earlier opening left in doubt: their keys carried over, so
    // the repeat settles them as this form would.
    if (const std::optional<TPendenciaCadastro> p = pendencias().ler(QStringLiteral("CLIENTE"))) {
        // With inclusaoEmDuvida_ set, BtnMdNovoClick keeps this key instead of making another, so
        // the first save after reopening goes out under the old one.
        inclusao_ = p->operacao;
        inclusaoEmDuvida_ = true;
        inclusaoNome_ = p->nome;
    }
    if (const std::optional<TPendenciaCadastro> p = pendencias().ler(QStringLiteral("CHAMADOS"))) {
        // Nothing is settled at this point: Button1Click asks the database what became of this key
        // before it opens any other call.
        chamados_ = p->operacao;
        chamadosOQue_ = p->oQue;
    }
    mostrarAba(TBSheetMdCadastroConsulta);
    // Only a notice: the form opens all the same, and a new customer then starts with no type
    // chosen.
    if (tipos_.empty())
        ui::mostrar({QStringLiteral("Para cadastrar os clients você deverá cadastrar primeiro pelo menos um Tipo para "
                                    "este cliente!\r \rAcesse o menu de cadastro, selecione Parametros e em seguida a "
                                    "opção Tipo de Cliente"),
                     QStringLiteral("KELV_100")});
    bloquearCampos();
}

TFrmCdCliente::~TFrmCdCliente() = default;

// Builds the controls tab by tab and gives the edits, ticks and combos the object names of their
// members. The connections of the data, due-date and contract tabs are made at the end, once the
// controls their handlers touch exist; the list tab connects its own filters as it creates them.
void TFrmCdCliente::montarControles() {
    // A length of 0 leaves the default limit in place, as for codes the form writes by itself and
    // for the birth date, whose mask already fixes its length.
    auto edit = [](QWidget* pai, const char* nome, int tamanho) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0) e->setMaxLength(tamanho);
        return e;
    };
    // The pattern also matches an empty text, so the field can be cleared again; whether there are
    // enough digits is left to the checks made on leaving or saving.
    auto digitos = [](QLineEdit* e) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    };
    auto rotulo = [](QWidget* pai, const QString& texto) { return new QLabel(texto, pai); };
    auto check = [](QWidget* pai, const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    auto combo = [](QWidget* pai, const char* nome) {
        auto* c = new QComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };

    // --- list tab: the extra filters -------------------------------------------------------------
    auto* lista = static_cast<QVBoxLayout*>(TBSheetMdCadastroConsulta->layout());
    auto* filtros = new QHBoxLayout;
    RgPessoa = new TGrupoOpcoes(QStringLiteral("Pessoa"),
                                {QStringLiteral("Todas"), QStringLiteral("Físicas"), QStringLiteral("Jurídicas")},
                                TBSheetMdCadastroConsulta, 3);
    RGAtvInatv = new TGrupoOpcoes(QStringLiteral("Situação"),
                                  {QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")},
                                  TBSheetMdCadastroConsulta, 3);
    RGTipoCliente = new TGrupoOpcoes(QStringLiteral("Tipo"),
                                     {QStringLiteral("Todos"), QStringLiteral("Atacado"), QStringLiteral("Varejo")},
                                     TBSheetMdCadastroConsulta, 3);
    for (TGrupoOpcoes* g : {RgPessoa, RGAtvInatv, RGTipoCliente}) {
        g->setItemIndex(0);
        filtros->addWidget(g);
        connect(g, &TGrupoOpcoes::clicado, this, [this] { consultarClientes(); });
    }
    ChkBTpcliente = check(TBSheetMdCadastroConsulta, "ChkBTpcliente", QStringLiteral("Por Tipo"));
    CBTpCliente = combo(TBSheetMdCadastroConsulta, "CBTpCliente");
    CBTpCliente->setEnabled(false);
    // Hidden holder of the chosen type's code: consultarClientes takes the code from here and not
    // from the combo.
    EdtcdTpCliente = edit(TBSheetMdCadastroConsulta, "EdtcdTpCliente", 0);
    EdtcdTpCliente->hide();
    filtros->addWidget(ChkBTpcliente);
    filtros->addWidget(CBTpCliente);
    lista->addLayout(filtros);
    auto* datas = new QHBoxLayout;
    dtData1 = new TCampoData(TBSheetMdCadastroConsulta);
    dtData1->setObjectName(QStringLiteral("dtData1"));
    dtData1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    LblA = rotulo(TBSheetMdCadastroConsulta, QStringLiteral("à"));
    dtData2 = new TCampoData(TBSheetMdCadastroConsulta);
    dtData2->setObjectName(QStringLiteral("dtData2"));
    dtData2->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    LblListados = rotulo(TBSheetMdCadastroConsulta, QString());
    LblListados->setObjectName(QStringLiteral("LblListados"));
    datas->addWidget(dtData1);
    datas->addWidget(LblA);
    datas->addWidget(dtData2);
    datas->addStretch(1);
    datas->addWidget(LblListados);
    lista->addLayout(datas);
    // The period stays out of sight until CmbConsultaClick meets a filter by birth or registration
    // date.
    for (QWidget* w : std::initializer_list<QWidget*>{dtData1, LblA, dtData2}) w->hide();
    connect(dtData1, &TCampoData::dateChanged, this, [this] { consultarClientes(); });
    connect(dtData2, &TCampoData::dateChanged, this, [this] { consultarClientes(); });
    // Ticking chooses the first type at once, so that the query has a code to go by. Unticking
    // leaves the old code in the hidden edit; whether the type counts is told to the query by
    // porTipo.
    connect(ChkBTpcliente, &QCheckBox::clicked, this, [this](bool marcado) {
        CBTpCliente->setEnabled(marcado);
        if (marcado) {
            CBTpCliente->setCurrentIndex(tipos_.empty() ? -1 : 0);
            EdtcdTpCliente->setText(tipos_.empty() ? QString() : QString::number(tipos_.front().codigo));
            CBTpCliente->setFocus();
        } else {
            CBTpCliente->setCurrentIndex(-1);
        }
        consultarClientes();
    });
    // `activated` answers to the operator's choice alone, so the setCurrentIndex calls of the tick
    // above do not start a second query.
    connect(CBTpCliente, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(tipos_.size())) EdtcdTpCliente->setText(QString::number(tipos_[i].codigo));
        consultarClientes();
    });
    connect(EdtConsulta, &QLineEdit::textChanged, this, [this] { consultarClientes(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmCdCliente::DBGrid1TitleClick);

    // --- data tab -------------------------------------------------------------------------------------
    QWidget* d = TBSheetMdCadastroDados;
    auto* g = new QGridLayout(d);
    int linha = 0;
    // Puts a caption and its control side by side in the current grid row and returns the caption,
    // for the few that are renamed or hidden later. `linha` is captured by reference, so each
    // ++linha moves the following pairs one row down.
    auto par = [&](const QString& texto, QWidget* w, int coluna, int largura = 1) {
        auto* r = rotulo(d, texto);
        g->addWidget(r, linha, coluna);
        g->addWidget(w, linha, coluna + 1, 1, largura);
        return r;
    };
    EdtCodigo = edit(d, "EdtCodigo", 0);
    EdtNome = edit(d, "EdtNome", 40);
    // Fields marked like this are the ones BtnMdSalvarClick has checked by
    // verificarCamposObrigatorios.
    marcarObrigatorio(EdtNome);
    par(QStringLiteral("Código"), EdtCodigo, 0);
    par(QStringLiteral("Nome / Fantasia"), EdtNome, 2, 3);
    RgPessoaD = new TGrupoOpcoes(QStringLiteral("Pessoa"), {QStringLiteral("Física"), QStringLiteral("Jurídica")}, d, 2);
    RgPessoaD->setObjectName(QStringLiteral("RgPessoaD"));
    // As low as the edits of its row: the two choices say what they are, a
    // framed and titled box would not fit the row on a 768-pixel screen.
    RgPessoaD->setTitle(QString());
    RgPessoaD->setFlat(true);
    RgPessoaD->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }"));
    RgPessoaD->layout()->setContentsMargins(0, 0, 0, 0);
    g->addWidget(RgPessoaD, linha, 6);
    CkbAtivosD = check(d, "CkbAtivosD", QStringLiteral("Ativo"));
    g->addWidget(CkbAtivosD, linha, 7);
    ++linha;
    // CPF and CNPJ lie in the same grid cells, and RgPessoaDClick shows the pair of the chosen
    // kind. The two state registration edits, and Razão Social with Apelido, share their cells in
    // the same way.
    LblCpf = rotulo(d, QStringLiteral("CPF"));
    MskCpf = edit(d, "MskCpf", 11);
    digitos(MskCpf);
    g->addWidget(LblCpf, linha, 0);
    g->addWidget(MskCpf, linha, 1);
    LblCgc = rotulo(d, QStringLiteral("CNPJ"));
    MskCgc = edit(d, "MskCgc", 14);
    digitos(MskCgc);
    g->addWidget(LblCgc, linha, 0);
    g->addWidget(MskCgc, linha, 1);
    LblIdentidade = rotulo(d, QStringLiteral("C. de Identidade"));
    EdtIdentidade = edit(d, "EdtIdentidade", 20);
    g->addWidget(LblIdentidade, linha, 2);
    g->addWidget(EdtIdentidade, linha, 3);
    LblInscricao = rotulo(d, QStringLiteral("I. E."));
    MskInscricao = edit(d, "MskInscricao", 20);
    MskInscricao2 = edit(d, "MskInscricao2", 20);
    MskInscricao2->setToolTip(QStringLiteral("Inscrição estadual no caso de produtor rural"));
    g->addWidget(LblInscricao, linha, 4);
    g->addWidget(MskInscricao, linha, 5);
    g->addWidget(MskInscricao2, linha, 5);
    LblIdade = rotulo(d, QStringLiteral("Data de Nasc."));
    MskNascimento = edit(d, "MskNascimento", 0);
    // The slashes of the mask remain when nothing is typed, so a blank date does not read as an
    // empty text; this is why a text without digits counts as blank when saving.
    MskNascimento->setInputMask(QStringLiteral("99/99/9999;_"));
    g->addWidget(LblIdade, linha, 6);
    g->addWidget(MskNascimento, linha, 7);
    ++linha;
    Label1 = rotulo(d, QStringLiteral("Razão Social"));
    EdtRazao = edit(d, "EdtRazao", 60);
    g->addWidget(Label1, linha, 0);
    g->addWidget(EdtRazao, linha, 1, 1, 3);
    LblNaruralidade = rotulo(d, QStringLiteral("Apelido"));
    EdtNaturalidade = edit(d, "EdtNaturalidade", 35);
    g->addWidget(LblNaruralidade, linha, 0);
    g->addWidget(EdtNaturalidade, linha, 1, 1, 3);
    LblContato = rotulo(d, QStringLiteral("Apelido \\ Contato"));
    EdtContato = edit(d, "EdtContato", 35);
    g->addWidget(LblContato, linha, 4);
    g->addWidget(EdtContato, linha, 5);
    LblInscMunicipal = rotulo(d, QStringLiteral("Inscrição Municipal"));
    MskInscricaoMunic = edit(d, "MskInscricaoMunic", 15);
    digitos(MskInscricaoMunic);
    g->addWidget(LblInscMunicipal, linha, 6);
    g->addWidget(MskInscricaoMunic, linha, 7);
    ++linha;
    Label2 = rotulo(d, QStringLiteral("Telefone do Contato"));
    EdtTelContato = edit(d, "EdtTelContato", 15);
    g->addWidget(Label2, linha, 0);
    g->addWidget(EdtTelContato, linha, 1);
    LblRamalContato = rotulo(d, QStringLiteral("Ramal"));
    EdtRamalContato = edit(d, "EdtRamalContato", 4);
    g->addWidget(LblRamalContato, linha, 2);
    g->addWidget(EdtRamalContato, linha, 3);
    DtCadastro = new TCampoData(d);
    DtCadastro->setObjectName(QStringLiteral("DtCadastro"));
    DtCadastro->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    par(QStringLiteral("Cliente Desde"), DtCadastro, 4);
    EdtFormaReceb = edit(d, "EdtFormaReceb", 20);
    par(QStringLiteral("Forma de Recebimento"), EdtFormaReceb, 6);
    ++linha;
    EdtEndereco = edit(d, "EdtEndereco", 40);
    par(QStringLiteral("Endereço"), EdtEndereco, 0, 3);
    EdtNumero = edit(d, "EdtNumero", 10);
    par(QStringLiteral("Nº"), EdtNumero, 4);
    EdtComplemento = edit(d, "EdtComplemento", 20);
    par(QStringLiteral("Complemento do Endereço"), EdtComplemento, 6);
    ++linha;
    EdtBairro = edit(d, "EdtBairro", 20);
    par(QStringLiteral("Bairro"), EdtBairro, 0);
    EdtCep = edit(d, "EdtCep", 8);
    digitos(EdtCep);
    par(QStringLiteral("Cep"), EdtCep, 2);
    SpdBtnCEP = new QPushButton(QStringLiteral("CEP"), d);
    SpdBtnCEP->setObjectName(QStringLiteral("SpdBtnCEP"));
    SpdBtnCEP->setToolTip(
        QStringLiteral("Retorna o endereço referente ao CEP informado. É necessário conexão com a internet."));
    g->addWidget(SpdBtnCEP, linha, 4);
    BtBtnMapa = new QPushButton(QStringLiteral("Mapa..."), d);
    BtBtnMapa->setObjectName(QStringLiteral("BtBtnMapa"));
    BtBtnMapa->setToolTip(QStringLiteral("Exibe a localização do endereço através de um mapa. Disponível somente "
                                         "para quem tem acesso a internet"));
    g->addWidget(BtBtnMapa, linha, 5);
    ++linha;
    CbxEstado = combo(d, "CbxEstado");
    marcarObrigatorio(CbxEstado);
    par(QStringLiteral("Estado"), CbxEstado, 0);
    CbxCidade = combo(d, "CbxCidade");
    par(QStringLiteral("Cidade"), CbxCidade, 2, 3);
    EdtCidade = edit(d, "EdtCidade", 40);
    EdtCidade->setToolTip(QStringLiteral("Cidade"));
    EdtCidade->hide();
    // Hidden code of the chosen city: CbxCidadeChange writes it, a change of state empties it, and
    // a save without it is refused.
    EdtCdMunicipio = edit(d, "EdtCdMunicipio", 0);
    EdtCdMunicipio->hide();
    ++linha;
    CbBtpCli = combo(d, "CbBtpCli");
    par(QStringLiteral("Tipo de Cliente"), CbBtpCli, 0);
    // Hidden code behind the type shown in CbBtpCli; lerDoFormulario reads this edit. Region and
    // seller have a hidden edit each for the same purpose.
    EdtcdtpCli = edit(d, "EdtcdtpCli", 0);
    EdtcdtpCli->hide();
    CbxRegiao = combo(d, "CbxRegiao");
    marcarObrigatorio(CbxRegiao);
    par(QStringLiteral("Região / Rota"), CbxRegiao, 2);
    EdtCdRegiao = edit(d, "EdtCdRegiao", 0);
    EdtCdRegiao->hide();
    CbxVendedor = combo(d, "CbxVendedor");
    marcarObrigatorio(CbxVendedor);
    par(QStringLiteral("Vendedor"), CbxVendedor, 4);
    EdtCdVendedor = edit(d, "EdtCdVendedor", 0);
    EdtCdVendedor->hide();
    EdtLimite = edit(d, "EdtLimite", 10);
    marcarObrigatorio(EdtLimite);
    par(QStringLiteral("Limite de Crédito"), EdtLimite, 6);
    ++linha;
    ckRestricao = check(d, "ckRestricao", QStringLiteral("Restrigir pré-venda (abaixo o motivo )"));
    g->addWidget(ckRestricao, linha, 0, 1, 2);
    EdtMotivo = edit(d, "EdtMotivo", 40);
    g->addWidget(EdtMotivo, linha, 2, 1, 2);
    CkAtacado = check(d, "CkAtacado", QStringLiteral("Atacado"));
    g->addWidget(CkAtacado, linha, 4);
    CkVista = check(d, "CkVista", QStringLiteral("Somente a Vista"));
    g->addWidget(CkVista, linha, 5);
    ckbIsento = check(d, "ckbIsento", QStringLiteral("Isento de ICMS"));
    g->addWidget(ckbIsento, linha, 6);
    ckbIndIEDest = check(d, "ckbIndIEDest", QStringLiteral("Não contribuinte"));
    g->addWidget(ckbIndIEDest, linha, 7);
    ++linha;
    EdtLocalizacao = edit(d, "EdtLocalizacao", 40);
    // The caption is kept because the constructor may rename it; the text typed is read as the
    // location under either caption.
    Label15 = par(QStringLiteral("Localização"), EdtLocalizacao, 0);
    EdtPrevenda = edit(d, "EdtPrevenda", 40);
    par(QStringLiteral("Observação - pré-venda"), EdtPrevenda, 2);
    EdtDescVista = edit(d, "EdtDescVista", 15);
    Label8 = par(QStringLiteral("Desconto (%)"), EdtDescVista, 4);
    // Never shown here, yet filled by mostrarCliente and read by lerDoFormulario, so the stored
    // descontoPrazo survives an alteration made on this form.
    EdtDescPrazo = edit(d, "EdtDescPrazo", 15);
    EdtDescPrazo->hide();
    edtComissao = edit(d, "edtComissao", 0);
    par(QStringLiteral("Comissão (%)"), edtComissao, 6);
    ++linha;
    EdtHomePage = edit(d, "EdtHomePage", 60);
    par(QStringLiteral("Home Page"), EdtHomePage, 0);
    EdtEmail = edit(d, "EdtEmail", 60);
    EdtEmail->setToolTip(QStringLiteral("Email de contato do cliente"));
    par(QStringLiteral("Email"), EdtEmail, 2);
    EdtEmail_Danfe = edit(d, "EdtEmail_Danfe", 60);
    EdtEmail_Danfe->setToolTip(QStringLiteral("Email para envio do XML da NF-e, NFS-e e NFC-e"));
    par(QStringLiteral("Email NF-e"), EdtEmail_Danfe, 4);
    EdtCdMatriz = edit(d, "EdtCdMatriz", 5);
    digitos(EdtCdMatriz);
    LblMatriz = par(QStringLiteral("Código da Matriz"), EdtCdMatriz, 6);
    ++linha;
    CbxTelefone = combo(d, "CbxTelefone");
    // Editable so that the first telephone of a new customer is typed straight into the box, from
    // where lerDoFormulario takes the current text.
    CbxTelefone->setEditable(true);
    CbxTelefone->lineEdit()->setMaxLength(TAMANHO_NUMERO_TELEFONE);
    par(QStringLiteral("Telefones"), CbxTelefone, 0);
    EdtRamal = edit(d, "EdtRamal", 4);
    par(QStringLiteral("Ramal"), EdtRamal, 2);
    EdtTipoTel = edit(d, "EdtTipoTel", 20);
    g->addWidget(EdtTipoTel, linha, 4);
    SBtnTelefone = new QPushButton(QStringLiteral("Telefones..."), d);
    SBtnTelefone->setObjectName(QStringLiteral("SBtnTelefone"));
    SBtnTelefone->setToolTip(QStringLiteral("Click aqui para cadastrar os telefones deste cliente"));
    g->addWidget(SBtnTelefone, linha, 5);
    CbxFaturaUnica = check(d, "CbxFaturaUnica", QStringLiteral("Fatura Única"));
    g->addWidget(CbxFaturaUnica, linha, 6);
    CbxNaoEmiteBoleto = check(d, "CbxNaoEmiteBoleto", QStringLiteral("Sem Boleto"));
    g->addWidget(CbxNaoEmiteBoleto, linha, 7);
    ++linha;
    MmCliente = new QPlainTextEdit(d);
    MmCliente->setObjectName(QStringLiteral("MmCliente"));
    // Tab is typed into the notes here instead of moving the focus on.
    MmCliente->setTabChangesFocus(false);
    MmCliente->setMaximumHeight(60);
    par(QStringLiteral("Observações"), MmCliente, 0, 7);
    // The tab fits a 1 024-pixel screen: a long caption takes two lines
    // rather than widening the form (or being cut).
    for (QLabel* l : d->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) l->setWordWrap(true);

    // --- Vencimentos tab --------------------------------------------------------------------------
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* v = new QGridLayout(TabSheet1);
    Label10 = rotulo(TabSheet1, QStringLiteral("Cliente -> "));
    v->addWidget(Label10, 0, 0, 1, 4);
    // The order of the choices is that of the stored rules I, 2, 3 and 4 and of the cases in
    // RgTpVencimentoClick: a choice moved here alone would change the rule a save stores.
    RgTpVencimento = new TGrupoOpcoes(QStringLiteral("Tipo de vencimento do cliente"),
                                      {QStringLiteral("Normal (30 dias após a venda)"), QStringLiteral("Data base"),
                                       QStringLiteral("Quantidade de dias após a venda"),
                                       QStringLiteral("Dois vencimentos")},
                                      TabSheet1);
    RgTpVencimento->setObjectName(QStringLiteral("RgTpVencimento"));
    RgTpVencimento->setToolTip(QStringLiteral("Selecione o dia padrão de vencimento do cliente ou a quantidade de dias "
                                              "para vencimento da conta desse cliente"));
    v->addWidget(RgTpVencimento, 1, 0, 1, 4);
    LblDias = rotulo(TabSheet1, QStringLiteral("Dia (s)"));
    EdtDias = edit(TabSheet1, "EdtDias", 3);
    LblDia2 = rotulo(TabSheet1, QStringLiteral("2º Venc"));
    EdtDia2 = edit(TabSheet1, "EdtDia2", 3);
    v->addWidget(LblDias, 2, 0);
    v->addWidget(EdtDias, 2, 1);
    v->addWidget(LblDia2, 2, 2);
    v->addWidget(EdtDia2, 2, 3);
    v->addWidget(rotulo(TabSheet1, QStringLiteral("OBS.: Para a opção \"DATA BASE\"será assumido um período de carência "
                                                  "de 5 dias.\nPara a opção \"DOIS VENCIMENTOS\" todas as compras "
                                                  "realizadas entre os períodos, o vencimento sempre será no mês "
                                                  "subsequente.")),
                 3, 0, 1, 4);
    LblCadastro = rotulo(TabSheet1, QStringLiteral("Cadastrado por:"));
    LblCadastro->setObjectName(QStringLiteral("LblCadastro"));
    v->addWidget(LblCadastro, 4, 0, 1, 4);
    LblCartao = rotulo(TabSheet1, QStringLiteral("N° Cartão Fidelidade"));
    EdtnrCartao = edit(TabSheet1, "EdtnrCartao", TAMANHO_CARTAO_FIDELIDADE);
    BtnCriarNrCartao = new QPushButton(QStringLiteral("&Criar"), TabSheet1);
    BtnCriarNrCartao->setObjectName(QStringLiteral("BtnCriarNrCartao"));
    v->addWidget(LblCartao, 5, 0);
    v->addWidget(EdtnrCartao, 5, 1);
    v->addWidget(BtnCriarNrCartao, 5, 2);
    // The loyalty card controls are filled and read like the others but hidden here, so a stored
    // card number passes through an alteration unchanged.
    for (QWidget* w : std::initializer_list<QWidget*>{LblCartao, EdtnrCartao, BtnCriarNrCartao}) w->hide();

    // --- Contratos tab ------------------------------------------------------------------------------
    TbSheetContratos = new QWidget;
    TbSheetContratos->setObjectName(QStringLiteral("TbSheetContratos"));
    auto* k = new QGridLayout(TbSheetContratos);
    auto parK = [&](int l, int c, const QString& texto, QWidget* w) {
        k->addWidget(rotulo(TbSheetContratos, texto), l, c);
        k->addWidget(w, l, c + 1);
    };
    EdtContrato = edit(TbSheetContratos, "EdtContrato", 10);
    parK(0, 0, QStringLiteral("Nº Contrato"), EdtContrato);
    EdtDataChegada = edit(TbSheetContratos, "EdtDataChegada", 10);
    parK(0, 2, QStringLiteral("Data Inicial"), EdtDataChegada);
    EdtDataSaida = edit(TbSheetContratos, "EdtDataSaida", 10);
    parK(0, 4, QStringLiteral("Data Final"), EdtDataSaida);
    EdtVisitas = edit(TbSheetContratos, "EdtVisitas", 2);
    EdtVisitas->setToolTip(QStringLiteral("Quantidade de visitas no período do contrato"));
    parK(1, 0, QStringLiteral("Visitas"), EdtVisitas);
    CBStatus = combo(TbSheetContratos, "CBStatus");
    // The index itself is stored as the status, 0 to 5, and Button1Click opens calls only for
    // index 1, so the order of these texts is part of the data.
    CBStatus->addItems({QStringLiteral("Sem Contrato"), QStringLiteral("Aberto"), QStringLiteral("Garantia"),
                        QStringLiteral("A Cobrar"), QStringLiteral("Fechado"), QStringLiteral("Cancelado")});
    parK(1, 2, QStringLiteral("Status"), CBStatus);
    CbxEquipamento = combo(TbSheetContratos, "CbxEquipamento");
    parK(2, 0, QStringLiteral("Equipamento"), CbxEquipamento);
    EdtNrObjeto = edit(TbSheetContratos, "EdtNrObjeto", 0);
    // Not for typing: the code follows the equipment chosen in the combo, and liberarCampos leaves
    // this edit disabled too.
    EdtNrObjeto->setEnabled(false);
    parK(2, 2, QStringLiteral("Código"), EdtNrObjeto);
    EdtEquipamento = edit(TbSheetContratos, "EdtEquipamento", 100);
    parK(3, 0, QStringLiteral("Detalhes do equipamento"), EdtEquipamento);
    EdtRamais = edit(TbSheetContratos, "EdtRamais", 4);
    parK(3, 2, QStringLiteral("Ramais"), EdtRamais);
    Edtoutros = edit(TbSheetContratos, "Edtoutros", 100);
    parK(4, 0, QStringLiteral("Outros"), Edtoutros);
    CBTecnico = combo(TbSheetContratos, "CBTecnico");
    parK(5, 0, QStringLiteral("Técnico responsável"), CBTecnico);
    CBCodigoTec = edit(TbSheetContratos, "CBCodigoTec", 0);
    CBCodigoTec->setEnabled(false);
    parK(5, 2, QStringLiteral("Código"), CBCodigoTec);
    Button1 = new QPushButton(QStringLiteral("Clique aqui para abrir os chamados automaticamente"), TbSheetContratos);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Agenda todas as visitas para o período do contrato de acordo com a quantidade "
                                       "de visitas pré-estabelecidas"));
    k->addWidget(Button1, 6, 0, 1, 4);

    // --- Relatórios tab ------------------------------------------------------------------------------
    TbSheetRelatorio = new QWidget;
    TbSheetRelatorio->setObjectName(QStringLiteral("TbSheetRelatorio"));
    auto* r = new QGridLayout(TbSheetRelatorio);
    RadioGroup1 = new TGrupoOpcoes(QStringLiteral("Status do Contrato"),
                                   {QStringLiteral("Todos"), QStringLiteral("Sem Contrato"), QStringLiteral("Aberto"),
                                    QStringLiteral("Garantia"), QStringLiteral("A Cobrar"), QStringLiteral("Fechado"),
                                    QStringLiteral("Cancelado")},
                                   TbSheetRelatorio);
    r->addWidget(RadioGroup1, 0, 0, 3, 1);
    ComboBox2 = combo(TbSheetRelatorio, "ComboBox2");
    r->addWidget(ComboBox2, 0, 1);
    Edit1 = edit(TbSheetRelatorio, "Edit1", 0);
    Edit1->setEnabled(false);
    r->addWidget(Edit1, 0, 2);
    auto data = [&](const char* nome) {
        auto* d = new TCampoData(ctx_.hoje(), TbSheetRelatorio);
        d->setObjectName(QString::fromLatin1(nome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        return d;
    };
    dtInicio = data("dtInicio");
    dtFim = data("dtFim");
    r->addWidget(new QLabel(QStringLiteral("Período Inicial"), TbSheetRelatorio), 1, 1);
    r->addWidget(dtInicio, 1, 2);
    r->addWidget(new QLabel(QStringLiteral("à"), TbSheetRelatorio), 2, 1);
    r->addWidget(dtFim, 2, 2);
    RadioGroup2 = new TGrupoOpcoes(QStringLiteral("Periodo"), {QStringLiteral("Inicial"), QStringLiteral("Final")},
                                   TbSheetRelatorio);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    r->addWidget(RadioGroup2, 0, 3, 3, 1);

    // Tabs in order: list, data, the hidden report tab, contracts, due dates, reports.
    PgCtrolMdCadastro->setTabText(PgCtrolMdCadastro->indexOf(TBSheetMdCdRelatorio), QStringLiteral("&Vencimentos"));
    PgCtrolMdCadastro->addTab(TbSheetContratos, QStringLiteral("Contratos"));
    PgCtrolMdCadastro->addTab(TabSheet1, QStringLiteral("&Vencimentos"));
    PgCtrolMdCadastro->addTab(TbSheetRelatorio, QStringLiteral("Relatórios"));

    // --- handlers ------------------------------------------------------------------------------------
    connect(RgPessoaD, &TGrupoOpcoes::clicado, this, &TFrmCdCliente::RgPessoaDClick);
    connect(RgTpVencimento, &TGrupoOpcoes::clicado, this, &TFrmCdCliente::RgTpVencimentoClick);
    for (QLineEdit* e : {EdtLimite, MskInscricao, MskInscricao2, EdtDescVista, EdtDescPrazo, edtComissao})
        instalarFiltroTecla(e, filtrarTeclaDecimal);
    instalarFiltroTecla(EdtDias, filtrarTeclaNumero);
    instalarFiltroTecla(EdtDia2, filtrarTeclaNumero);
    instalarFiltroTecla(EdtNumero, soEspacoNao);
    // The controls whose focus events eventFilter acts on. An edit with a rule in sairDoCampo but
    // missing from this list would not be checked when the operator leaves it with Tab.
    for (QObject* o : std::initializer_list<QObject*>{EdtLimite, EdtDescVista, EdtDescPrazo, edtComissao, MskInscricao,
                                                      MskInscricao2, EdtDias, EdtDia2, EdtCdMatriz, EdtCep, MmCliente,
                                                      EdtVisitas})
        o->installEventFilter(this);
    // textEdited answers to typing alone, so an address loaded from the database is shown as
    // stored. The setText inside does not fire it again, but it moves the cursor to the end, hence
    // the position put back.
    for (QLineEdit* e : {EdtEmail, EdtEmail_Danfe})
        connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
            if (t != t.toLower()) {
                const int pos = e->cursorPosition();
                e->setText(t.toLower());
                e->setCursorPosition(pos);
            }
        });
    // textChanged also answers to texts set by code, so filling the fields enables the tick as
    // well; carregarCliente disables it again afterwards.
    connect(MskInscricao, &QLineEdit::textChanged, this, [this] { ckbIndIEDest->setEnabled(true); });
    connect(ckbIndIEDest, &QCheckBox::toggled, this, [this](bool marcado) {
        // vcheck is down while carregarCliente fills the form, so the advice comes for the
        // operator's tick and not for a stored one being shown.
        if (marcado && vcheck)
            ui::informacao(QStringLiteral("Ative esta opção somente se o cliente possuir Inscrição Estadual e não for "
                                          "contribuinte do ICMS."));
    });
    // tipos_ has the order of the combo's items, so one index serves both. An index of -1 leaves
    // the former code standing, which is why mostrarCliente also writes EdtcdtpCli by itself.
    connect(CbBtpCli, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(tipos_.size())) EdtcdtpCli->setText(QString::number(tipos_[i].codigo));
    });
    connect(CbxRegiao, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(regioes_.size())) EdtCdRegiao->setText(QString::number(regioes_[i].codigo));
    });
    // Unlike type and region, an index of -1 empties the code here.
    connect(CbxVendedor, &QComboBox::currentIndexChanged, this, [this](int i) {
        EdtCdVendedor->setText(i >= 0 && i < static_cast<int>(vendedores_.size())
                                   ? QString::number(vendedores_[i].codigo)
                                   : QString());
    });
    connect(CbxEstado, &QComboBox::currentIndexChanged, this, [this] {
        // The operator's choice: a failure to read the state's cities is
        // told (the city stays to be chosen), never thrown out of the event.
        try {
            CbxEstadoChange();
        } catch (const std::exception& e) {
            ui::erro(mensagemDe(e));
        }
    });
    connect(CbxCidade, &QComboBox::currentIndexChanged, this, &TFrmCdCliente::CbxCidadeChange);
    // telefonesDoCombo_ runs parallel to the items of the box. A number the operator typed and
    // entered becomes an item past the end of the vector, and then extension and kind stay as they
    // are.
    connect(CbxTelefone, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(telefonesDoCombo_.size())) {
            EdtRamal->setText(telefonesDoCombo_[i].ramal);
            EdtTipoTel->setText(telefonesDoCombo_[i].tipo);
        }
    });
    connect(SpdBtnCEP, &QPushButton::clicked, this, &TFrmCdCliente::SpdBtnCEPClick);
    connect(BtBtnMapa, &QPushButton::clicked, this, &TFrmCdCliente::BtBtnMapaClick);
    connect(BtnCriarNrCartao, &QPushButton::clicked, this, &TFrmCdCliente::BtnCriarNrCartaoClick);
    connect(SBtnTelefone, &QPushButton::clicked, this, &TFrmCdCliente::SBtnTelefoneClick);
    connect(Button1, &QPushButton::clicked, this, &TFrmCdCliente::Button1Click);
    connect(CBTecnico, &QComboBox::currentIndexChanged, this, [this](int i) {
        CBCodigoTec->setText(i >= 0 && i < static_cast<int>(tecnicos_.size()) ? QString::number(tecnicos_[i].codigo)
                                                                               : QString());
    });
    connect(CbxEquipamento, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(equipamentos_.size()))
            EdtNrObjeto->setText(QString::number(equipamentos_[i].codigo));
    });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this](int i) {
        Edit1->setText(i >= 0 && i < static_cast<int>(equipamentos_.size()) ? QString::number(equipamentos_[i].codigo)
                                                                             : QString());
    });
}

// Fills the combos and the vectors of codes that go with them. It is run once, by the constructor,
// so a region or a type registered while the form is open appears at the next opening; the sellers
// are read again by carregarVendedores.
void TFrmCdCliente::preencherListas() {
    db::Query q(conexao());
    // Each query gives the name in column 0 and the code in column 1. The vector and up to two
    // combos get the rows in the same order, so that a combo's index finds its code. Signals are
    // blocked because the first item added to an empty combo selects itself and would run the
    // change handler.
    auto ler = [&](const QString& sql, std::vector<Item>& itens, QComboBox* a, QComboBox* b = nullptr) {
        itens.clear();
        q.setSQL(sql);
        q.open();
        for (; !q.eof(); q.next()) itens.push_back({q.campo(0).asString().trimmed(), q.campo(1).asInteger()});
        q.close();
        for (QComboBox* c : {a, b}) {
            if (!c) continue;
            QSignalBlocker bloqueio(c);
            c->clear();
            for (const Item& i : itens) c->addItem(i.nome);
            c->setCurrentIndex(-1);
        }
    };
    carregarVendedores();
    ler(QStringLiteral("Select dsRegiao, cdRegiao From Regiao {NOLOCK} Order By dsRegiao"), regioes_, CbxRegiao);
    q.setSQL(QStringLiteral("Select dsUF as Estado From Estado {NOLOCK} Order By dsUF"));
    preencherListaComConsulta(q, CbxEstado);
    CbxEstado->setCurrentIndex(-1);
    ler(QStringLiteral("Select nmTipo, cdCodigo From TpCliente {NOLOCK} Order By nmTipo"), tipos_, CBTpCliente,
        CbBtpCli);
    if (ctx_.contratos) {
        tecnicos_.clear();
        for (const TTecnico& t : listarTecnicos(conexao())) tecnicos_.push_back({t.nome, t.codigo});
        CBTecnico->clear();
        for (const Item& i : tecnicos_) CBTecnico->addItem(i.nome);
        // Signals are on here, so going back to -1 runs the handler that empties CBCodigoTec after
        // the first item added had selected itself.
        CBTecnico->setCurrentIndex(-1);
        equipamentos_.clear();
        for (const TEquipamento& e : listarEquipamentos(conexao())) equipamentos_.push_back({e.modelo, e.nrObjeto});
        for (QComboBox* c : {CbxEquipamento, ComboBox2}) {
            QSignalBlocker bloqueio(c);
            c->clear();
            for (const Item& i : equipamentos_) c->addItem(i.nome);
            c->setCurrentIndex(-1);
        }
        // Added after the equipment, so that the equipment keeps the indexes of the vector, and
        // with signals on again, so that choosing it empties Edit1.
        ComboBox2->addItem(QStringLiteral(" <Todos>"));
        ComboBox2->setCurrentIndex(ComboBox2->count() - 1);
        mostrarDatasContrato(diaDoNegocio(ctx_), diaDoNegocio(ctx_).addDays(365));
    }
}

// Lists all the sellers while browsing, so that an inactive one still shows by name, and only the
// active ones in an editing status. The new, alter and cancel buttons therefore call it again. It
// leaves nothing selected: the caller has to select the seller afterwards.
void TFrmCdCliente::carregarVendedores() {
    const bool soAtivos = Status().editando();
    db::Query q(conexao());
    // The role and the marks as every code and flag compares (another
    // program may write «Vendedor » or 's').
    q.setSQL(QStringLiteral("Select P.nmPessoa, P.cdPessoa From Pessoa P {NOLOCK} Inner Join Funcionario F {NOLOCK} "
                            "On F.cdPessoa = P.cdPessoa Inner Join Cargo C {NOLOCK} On C.cdCargo = F.cdCargo Where "
                            "UPPER(RTRIM(P.Ser)) = 'U' and UPPER(RTRIM(C.nmCargo)) In ('VENDEDOR', 'ATENDENTE') ") +
             (soAtivos ? QStringLiteral("and UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) = 'S' ") : QString()) +
             QStringLiteral("Order By P.nmPessoa"));
    q.open();
    vendedores_.clear();
    for (; !q.eof(); q.next()) vendedores_.push_back({q.campo(0).asString().trimmed(), q.campo(1).asInteger()});
    // With the signals blocked, EdtCdVendedor keeps its code while the combo is emptied and filled
    // again.
    QSignalBlocker bloqueio(CbxVendedor);
    CbxVendedor->clear();
    for (const Item& i : vendedores_) CbxVendedor->addItem(i.nome);
    CbxVendedor->setCurrentIndex(-1);
}

// Shows the seller of a code. EdtCdVendedor receives the code even when the list does not have it,
// as with an inactive seller in an alteration; the combo then stays unselected and
// BtnMdSalvarClick refuses to store until a seller is chosen.
void TFrmCdCliente::selecionarVendedor(int codigo) {
    EdtCdVendedor->setText(QString::number(codigo));
    int indice = -1;
    // Codes 0 and 1 are not looked up and leave the combo without a choice.
    if (codigo > 1)
        for (std::size_t i = 0; i < vendedores_.size(); ++i)
            if (vendedores_[i].codigo == codigo) indice = static_cast<int>(i);
    QSignalBlocker bloqueio(CbxVendedor);
    CbxVendedor->setCurrentIndex(indice);
}

void TFrmCdCliente::showEvent(QShowEvent* evento) {
    TFrmMdCadastro::showEvent(evento);
    FormActivate();
}

void TFrmCdCliente::FormActivate() {
    if (PgCtrolMdCadastro->currentWidget() == TBSheetMdCadastroConsulta) {
        if (EdtConsulta->isVisible()) EdtConsulta->setFocus();
        else if (dtData1->isVisible()) dtData1->setFocus();
        // Writing the % fires textChanged, which already runs the query. It is called directly
        // only when the % was there before and nothing is listed, so the list is not read twice.
        if (EdtConsulta->text() != QLatin1String("%")) EdtConsulta->setText(QStringLiteral("%"));
        else if (linhas_.empty()) consultarClientes();
        EdtConsulta->selectAll();
    } else {
        // Shown again on the data tab (restored): the telephones read anew.
        // A failure is told and leaves none of them; nothing is thrown out of
        // the show event.
        respostaOuTelaVazia(
            [this] {
                carregarTelefonesDoCliente();
                return true;
            },
            [this] {
                telefonesDoCombo_.clear();
                CbxTelefone->clear();
                EdtRamal->clear();
                EdtTipoTel->clear();
            });
    }
}

// --- list ----------------------------------------------------------------------------------------

void TFrmCdCliente::consultarClientes() {
    // Keeps the query from starting inside itself, since the filter controls call it from their
    // signals. Each return after this one must lower the flag, or the list would not be read
    // again.
    if (consultando_) return;
    consultando_ = true;
    TFiltroClientes f;
    // A group with no choice answers -1; it is taken as 0, its first choice. The same is done for
    // the filter combo.
    f.tipoPessoa = std::max(0, RgPessoa->itemIndex());
    f.situacao = std::max(0, RGAtvInatv->itemIndex());
    f.atacado = std::max(0, RGTipoCliente->itemIndex());
    f.porTipo = ChkBTpcliente->isChecked();
    f.codigoTipo = inteiroOuZero(EdtcdTpCliente->text());
    f.filtro = static_cast<FiltroCliente>(std::max(0, CmbConsulta->currentIndex()));
    f.texto = EdtConsulta->text();
    // The period is checked only while it is on screen. With a text filter the dates go along
    // unchecked.
    if (dtData1->isVisible() &&
        !TCampoData::conferidas({{dtData1, QStringLiteral("inicial")}, {dtData2, QStringLiteral("final")}})) {
        consultando_ = false;
        return;
    }
    f.dataInicial = dtData1->date();
    f.dataFinal = dtData2->date();
    // The last title clicked keeps ordering the later queries too, until a column that cannot be
    // ordered is clicked and DBGrid1TitleClick lowers Clickou.
    f.ordenarPorColuna = Clickou;
    f.coluna = PARAM;
    f.contratos = ctx_.contratos;
    // A failed query leaves none of the customers listed for another text
    // or filter (to be read, or chosen, as this one's).
    std::optional<std::vector<TLinhaCliente>> lidas = respostaOuTelaVazia(
        [&] { return ::consultarClientes(conexao(), f); },
        [this] {
            linhas_.clear();
            ADOQryConsulta->removeRows(0, ADOQryConsulta->rowCount());
            LblListados->setText(QStringLiteral("Listados --> 0"));
        });
    if (!lidas) {
        consultando_ = false;
        return;
    }
    linhas_ = std::move(*lidas);
    // clear drops the column titles along with the rows, so the labels are set again each time.
    ADOQryConsulta->clear();
    QStringList titulos;
    for (const auto& c : COLUNAS_GRADE) titulos << QString::fromUtf8(c.first);
    ADOQryConsulta->setHorizontalHeaderLabels(titulos);
    // One model row for each entry of linhas_, in the same order: linhaDaLista and
    // corDoTextoDaLinha find the customer by the row number.
    for (const TLinhaCliente& l : linhas_) {
        QList<QStandardItem*> itens;
        for (const auto& c : COLUNAS_GRADE) {
            // The list gives every value as text. The credit limit alone is rewritten with two
            // decimals, and an empty one stays empty instead of turning into 0,00.
            QString t = l.valor(QString::fromLatin1(c.second));
            if (QLatin1String(c.second) == QLatin1String("Limite_Credito") && !t.isEmpty())
                t = valorDoTexto(t).formatar(2);
            itens << new QStandardItem(t);
        }
        ADOQryConsulta->appendRow(itens);
    }
    // Column 2 is Nr_Contrato in COLUNAS_GRADE; a column inserted before it there changes this
    // number.
    DBGrid1->setColumnHidden(2, !ctx_.contratos);
    // Every name whole; the name column takes the room left over.
    ui::ajustarColunasAoConteudo(DBGrid1, 1);
    LblListados->setText(QStringLiteral("Listados --> ") + QString::number(linhas_.size()));
    // Returns to the customer whose code is on the data tab when the new list still has it, else
    // to the first row. With 57 in EdtCodigo and customer 57 third in the list, `linha` ends as 2.
    int linha = 0;
    const QString codigo = EdtCodigo->text().trimmed();
    if (!codigo.isEmpty())
        for (std::size_t i = 0; i < linhas_.size(); ++i)
            if (linhas_[i].valor(QStringLiteral("Codigo")) == codigo) linha = static_cast<int>(i);
    irParaLinha(linha);
    consultando_ = false;
}

// Null when no row is current. The pointer goes into linhas_ and is lost at the next
// consultarClientes, which replaces the vector, so a caller must copy what it needs before the
// list is read again.
const TLinhaCliente* TFrmCdCliente::linhaDaLista() const {
    const int l = linhaAtual();
    return l >= 0 && l < static_cast<int>(linhas_.size()) ? &linhas_[static_cast<std::size_t>(l)] : nullptr;
}

// A default QColor is an invalid one and means no colour of its own: only customers whose DsAtivo
// is N, in either case, are written in red.
QColor TFrmCdCliente::corDoTextoDaLinha(int linha) const {
    if (linha < 0 || linha >= static_cast<int>(linhas_.size())) return {};
    return linhas_[static_cast<std::size_t>(linha)].valor(QStringLiteral("DsAtivo")).toUpper() == QLatin1String("N")
               ? QColor(Qt::red)
               : QColor();
}

void TFrmCdCliente::DBGrid1TitleClick(int coluna) {
    if (coluna < 0 || coluna >= static_cast<int>(std::size(COLUNAS_GRADE))) return;
    // The clicked position indexes COLUNAS_GRADE directly, so the grid's columns must stay in the
    // order of that table.
    const QString campo = QString::fromLatin1(COLUNAS_GRADE[coluna].second);
    if (!colunaOrdenavel(campo)) {
        ui::mostrar({QStringLiteral("Não e possivel ordenar por Campos do Tipo BLOB E MEMO ,favor selecionar outra "
                                    "coluna com tipo diferente !"),
                     QStringLiteral("KELV_100")});
        Clickou = false;
        return;
    }
    Clickou = true;
    PARAM = campo;
    consultarClientes();
}

void TFrmCdCliente::CmbConsultaClick() {
    TFrmMdCadastro::CmbConsultaClick();
    const auto filtro = static_cast<FiltroCliente>(CmbConsulta->currentIndex());
    // Both date filters swap the search text for the period. The hidden edit keeps its text, and
    // consultarClientes goes on passing it along.
    const bool datas = filtro == FiltroCliente::DataNascimento || filtro == FiltroCliente::DataCadastro;
    EdtConsulta->setVisible(!datas);
    EdtConsulta->setEnabled(!datas);
    for (QWidget* w : std::initializer_list<QWidget*>{LblA, dtData1, dtData2}) w->setVisible(datas);
    if (datas) {
        LblMdConsulta->setText(filtro == FiltroCliente::DataNascimento ? QStringLiteral("Período de Nascimento")
                                                                       : QStringLiteral("Período de Cadastro"));
        if (filtro == FiltroCliente::DataNascimento) {
            // Only a natural person has a birth date, so the filter is put on Físicas. Its signals
            // are blocked because the query at the end of this method serves both changes.
            QSignalBlocker bloqueio(RgPessoa);
            RgPessoa->setItemIndex(1);
        }
        dtData1->setFocus();
    } else {
        LblMdConsulta->setText(QStringLiteral("Texto para Pesquisa"));
        EdtConsulta->setFocus();
    }
    consultarClientes();
}

// --- record ---------------------------------------------------------------------------------------

void TFrmCdCliente::mostrarDatasContrato(const QDate& inicio, const QDate& fim) {
    // A start that is missing or earlier than 1950 counts as no contract date, and then both ends
    // are proposed anew, the stored end being ignored: with a business date of 10/03/2024 the
    // fields show 10/03/2024 and 10/03/2025.
    const bool antiga = !inicio.isValid() || inicio < QDate(1950, 1, 1);
    EdtDataChegada->setText(dataTexto(antiga ? diaDoNegocio(ctx_) : inicio));
    EdtDataSaida->setText(dataTexto(antiga ? diaDoNegocio(ctx_).addDays(365) : fim));
}

// Spreads a record over the tabs. Where one control drives another the order counts: the state
// comes before the city, because CbxEstadoChange reads the cities anew and drops the choice, and
// the kind of person and the due-date rule are followed by calls to their click handlers, which
// set what is visible.
void TFrmCdCliente::mostrarCliente(const TRegistroCliente& c) {
    EdtCodigo->setText(c.cdPessoa > 0 ? QString::number(c.cdPessoa) : QString());
    EdtFormaReceb->setText(c.formaRecebimento);
    EdtNumero->setText(c.numero);
    EdtNome->setText(c.nome);
    Label10->setText(QStringLiteral("Cliente -> ") + c.nome);
    EdtHomePage->setText(c.homePage);
    EdtEmail->setText(c.email);
    EdtEmail_Danfe->setText(c.emailNFe);
    EdtnrCartao->setText(c.nrCartao);
    // A customer stored without a registration date is shown with the business date, and a later
    // save reads that date back from the field.
    DtCadastro->setDate(c.dtCadastro.isValid() ? c.dtCadastro : diaDoNegocio(ctx_));
    EdtEndereco->setText(c.logradouro);
    EdtComplemento->setText(c.complemento);
    EdtCep->setText(c.cep);
    EdtBairro->setText(c.bairro);
    EdtDias->setText(QString::number(c.diaVencimento));
    EdtDia2->setText(QString::number(c.diaVencimento2));
    EdtMotivo->setText(c.motivo);
    EdtPrevenda->setText(c.observacaoPrevenda);
    EdtLocalizacao->setText(c.localizacao);
    EdtCdMatriz->setText(c.cdMatriz);
    CbxFaturaUnica->setChecked(c.faturaUnica);
    CbxNaoEmiteBoleto->setChecked(c.naoEmiteBoleto);
    EdtLimite->setText(c.limiteCredito.formatar(2));
    EdtDescVista->setText(formatarNumero(c.descontoVista, 2));
    EdtDescPrazo->setText(formatarNumero(c.descontoPrazo, 2));
    edtComissao->setText(formatarNumero(c.comissao, 2));
    if (c.contrato) {
        const TContratoCliente& k = *c.contrato;
        EdtContrato->setText(k.numero);
        mostrarDatasContrato(k.inicio, k.fim);
        EdtVisitas->setText(QString::number(k.visitas));
        EdtEquipamento->setText(k.equipamentos);
        EdtRamais->setText(QString::number(k.ramais));
        Edtoutros->setText(k.outros);
        int tec = -1;
        for (std::size_t i = 0; i < tecnicos_.size(); ++i)
            if (tecnicos_[i].codigo == k.cdTecnico) tec = static_cast<int>(i);
        CBTecnico->setCurrentIndex(tec);
        if (tec < 0) CBCodigoTec->clear();
        int eq = -1;
        for (std::size_t i = 0; i < equipamentos_.size(); ++i)
            if (equipamentos_[i].codigo == k.nrObjeto && k.nrObjeto > 0) eq = static_cast<int>(i);
        CbxEquipamento->setCurrentIndex(eq);
        // The handler of the equipment combo ignores an index of -1. Without this line the code of
        // the customer shown before would stay and be read back as this one's.
        if (eq < 0) EdtNrObjeto->clear();
        // A status outside the six choices, such as the -1 of a contract without one, leaves the
        // combo empty.
        CBStatus->setCurrentIndex(k.status >= 0 && k.status < CBStatus->count() ? k.status : -1);
    }
    // Type, state and city, region, seller.
    int tipo = -1;
    for (std::size_t i = 0; i < tipos_.size(); ++i)
        if (tipos_[i].codigo == c.cdTipo) tipo = static_cast<int>(i);
    CbBtpCli->setCurrentIndex(tipo);
    // Written here because the combo's handler runs only on a change and ignores -1; a type that
    // is not in the list leaves the code empty.
    EdtcdtpCli->setText(tipo >= 0 ? QString::number(c.cdTipo) : QString());
    CbxEstado->setCurrentIndex(CbxEstado->findText(c.uf));
    // Called outright: choosing the state that was already chosen fires no signal, and the cities
    // and the code of the customer shown before have to go either way.
    CbxEstadoChange();
    int cidade = -1;
    // Names are compared without accents and without regard to case, so São Paulo in the list fits
    // SAO PAULO in the customer's row.
    for (std::size_t i = 0; i < municipios_.size(); ++i)
        if (RetiraAcento(municipios_[i].first).compare(RetiraAcento(c.cidade), Qt::CaseInsensitive) == 0)
            cidade = static_cast<int>(i);
    // A stored city that the list does not have leaves the index at -1 and the municipality code
    // empty, and the next save asks for the city again.
    CbxCidade->setCurrentIndex(cidade);
    CbxCidadeChange();
    // The region's code stays in the hidden edit even when the list lacks that region, as the
    // combo below changes with its signals blocked.
    EdtCdRegiao->setText(QString::number(c.cdRegiao));
    int regiao = -1;
    for (std::size_t i = 0; i < regioes_.size(); ++i)
        if (regioes_[i].codigo == c.cdRegiao && c.cdRegiao != 0) regiao = static_cast<int>(i);
    {
        QSignalBlocker bloqueio(CbxRegiao);
        CbxRegiao->setCurrentIndex(regiao);
    }
    selecionarVendedor(c.cdVendedor);
    MmCliente->setPlainText(c.memo);
    // Person kind.
    MskInscricaoMunic->setText(c.inscricaoMunicipal);
    // The fields of the other kind are emptied, because lerDoFormulario reads both kinds and would
    // otherwise take over what the customer shown before had there.
    if (c.juridica) {
        for (QLineEdit* e : {MskCpf, MskInscricao2, EdtIdentidade, EdtNaturalidade}) e->clear();
        MskNascimento->clear();
        MskCgc->setText(c.cnpj);
        MskInscricao->setText(c.inscricaoEstadual);
        EdtRazao->setText(c.razaoSocial);
        EdtContato->setText(c.contato);
        EdtTelContato->setText(c.telefoneContato);
        EdtRamalContato->setText(c.ramalContato);
        RgPessoaD->setItemIndex(1);
    } else {
        MskCpf->setText(c.cpf);
        MskNascimento->setText(c.nascimento.isValid() ? dataTexto(c.nascimento) : QString());
        MskInscricao2->setText(c.inscricaoProdutor);
        EdtIdentidade->setText(c.identidade);
        EdtNaturalidade->setText(c.apelido);
        for (QLineEdit* e : {MskCgc, MskInscricao, EdtRazao, EdtContato, EdtTelContato, EdtRamalContato}) e->clear();
        RgPessoaD->setItemIndex(0);
    }
    RgPessoaDClick();
    // The position in this list is the index of the choice: a stored 3 gives 2, the number of days
    // after the sale. RgTpVencimentoClick then sets the captions, and for index 0 also puts 0 in
    // EdtDias over the day shown above.
    const int regra = QStringList{QStringLiteral("I"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}
                          .indexOf(c.regraVencimento.trimmed().toUpper());
    if (regra >= 0) {
        RgTpVencimento->setItemIndex(regra);
        RgTpVencimentoClick();
    }
    CkbAtivosD->setChecked(c.ativo);
    ckbIsento->setChecked(c.isento);
    ckRestricao->setChecked(c.restricao);
    CkAtacado->setChecked(c.atacado);
    ckbIndIEDest->setChecked(c.naoContribuinte);
    CkVista->setChecked(c.somenteAVista);
}

// Reads the customer of the current list row and fills the form. It throws when the reading fails,
// so an event handler calls carregarClienteOuDizer instead, or catches by itself. With no row it
// empties the record.
void TFrmCdCliente::carregarCliente() {
    const TLinhaCliente* l = linhaDaLista();
    if (!l) {
        esquecerCliente();
        return;
    }
    vcheck = false;
    const TRegistroCliente c = clienteDaLinha(conexao(), *l, ctx_.contratos);
    // Kept apart from the fields: the alteration compares the database with these values and not
    // with the list row, which may be older.
    lidoDoCliente_ = c.lido;
    mostrarCliente(c);
    LblCadastro->setText(QStringLiteral("Atualizado por: ") + l->valor(QStringLiteral("dsUsuario")) +
                         QStringLiteral(" Data: ") + l->valor(QStringLiteral("dtAlteracao")).left(10));
    carregarTelefonesDoCliente();
    vcheck = true;
    // Has to come after mostrarCliente, since filling MskInscricao enables the tick through its
    // textChanged handler.
    ckbIndIEDest->setEnabled(false);
}

// Used by the navigation buttons, the double click and the tab change, where an exception would
// otherwise leave a Qt event handler.
void TFrmCdCliente::carregarClienteOuDizer() {
    try {
        carregarCliente();
    } catch (const std::exception& e) {
        // The server out of reach: nothing of the customer shown before
        // stays for an alteration to rest on; told, the form still usable.
        esquecerCliente();
        ui::erro(mensagemDe(e));
    }
}

void TFrmCdCliente::esquecerCliente() {
    lidoDoCliente_ = {};
    limparCamposDaAba(TBSheetMdCadastroDados);
    // The box's list too: its telephones, extensions and kinds are the
    // customer's shown before, not of the row now chosen.
    CbxTelefone->clear();
    telefonesDoCombo_.clear();
    EdtRamal->clear();
    EdtTipoTel->clear();
}

// Collects the tabs into one record, the counterpart of mostrarCliente. It refuses nothing: a
// whole number that cannot be read becomes 0 and a bad date an invalid one, so the checks of
// BtnMdSalvarClick must run first. `lido` and documentoSemOutro are not on the form; the two
// saving methods add them.
TRegistroCliente TFrmCdCliente::lerDoFormulario() const {
    TRegistroCliente c;
    c.cdPessoa = inteiroOuZero(EdtCodigo->text());
    c.nome = EdtNome->text().trimmed();
    c.juridica = RgPessoaD->itemIndex() == 1;
    c.ativo = CkbAtivosD->isChecked();
    c.dtCadastro = DtCadastro->date();
    c.formaRecebimento = EdtFormaReceb->text();
    c.memo = MmCliente->toPlainText();
    c.homePage = EdtHomePage->text();
    c.email = EdtEmail->text();
    c.emailNFe = EdtEmail_Danfe->text();
    c.comissao = textoParaFloat(edtComissao->text());
    c.naoContribuinte = ckbIndIEDest->isChecked();
    c.cdTipo = inteiroOuZero(EdtcdtpCli->text());
    static const char* const REGRAS[] = {"I", "2", "3", "4"};
    const int regra = RgTpVencimento->itemIndex();
    // The inverse of the search in mostrarCliente: index 1 gives 2, index 3 gives 4, and no choice
    // gives I.
    c.regraVencimento = regra >= 0 && regra < 4 ? QString::fromLatin1(REGRAS[regra]) : QStringLiteral("I");
    c.diaVencimento = inteiroOuZero(EdtDias->text());
    c.diaVencimento2 = inteiroOuZero(EdtDia2->text());
    c.limiteCredito = valorDoTexto(EdtLimite->text());
    c.cdRegiao = inteiroOuZero(EdtCdRegiao->text());
    c.cdVendedor = inteiroOuZero(EdtCdVendedor->text());
    c.restricao = ckRestricao->isChecked();
    c.motivo = EdtMotivo->text();
    c.atacado = CkAtacado->isChecked();
    c.somenteAVista = CkVista->isChecked();
    c.localizacao = EdtLocalizacao->text();
    c.observacaoPrevenda = EdtPrevenda->text();
    c.descontoVista = textoParaFloat(EdtDescVista->text());
    c.descontoPrazo = textoParaFloat(EdtDescPrazo->text());
    c.nrCartao = EdtnrCartao->text();
    c.inscricaoMunicipal = MskInscricaoMunic->text();
    c.isento = ckbIsento->isChecked();
    c.cdMatriz = EdtCdMatriz->text();
    c.faturaUnica = CbxFaturaUnica->isChecked();
    c.naoEmiteBoleto = CbxNaoEmiteBoleto->isChecked();
    // No control shows podeExcluir. An alteration carries it over from the list row, while a new
    // customer keeps the default, true.
    if (const TLinhaCliente* l = linhaDaLista(); l && Status().contem(Tstatus::Alterar))
        c.podeExcluir = l->valor(QStringLiteral("Excluir")).toUpper() != QLatin1String("N");
    // Without contracts the optional stays empty, and the store then leaves the contract alone.
    if (ctx_.contratos) {
        TContratoCliente k;
        k.numero = EdtContrato->text();
        k.inicio = textoData(EdtDataChegada->text());
        k.fim = textoData(EdtDataSaida->text());
        k.visitas = inteiroOuZero(EdtVisitas->text());
        k.status = CBStatus->currentIndex();
        k.nrObjeto = inteiroOuZero(EdtNrObjeto->text());
        k.equipamentos = EdtEquipamento->text();
        k.ramais = inteiroOuZero(EdtRamais->text());
        k.outros = Edtoutros->text();
        k.cdTecnico = inteiroOuZero(CBCodigoTec->text());
        c.contrato = k;
    }
    c.logradouro = EdtEndereco->text();
    c.numero = EdtNumero->text();
    c.complemento = EdtComplemento->text();
    c.bairro = EdtBairro->text();
    c.cep = EdtCep->text();
    c.cidade = CbxCidade->currentIndex() >= 0 ? CbxCidade->currentText() : QString();
    c.cdMunicipio = EdtCdMunicipio->text();
    c.uf = CbxEstado->currentText();
    c.cpf = MskCpf->text();
    c.identidade = EdtIdentidade->text();
    const QString nascimento = MskNascimento->text();
    c.nascimento = textoData(nascimento);
    c.apelido = EdtNaturalidade->text();
    c.inscricaoProdutor = MskInscricao2->text();
    c.cnpj = MskCgc->text();
    c.inscricaoEstadual = MskInscricao->text();
    c.razaoSocial = EdtRazao->text();
    c.contato = EdtContato->text();
    c.telefoneContato = EdtTelContato->text();
    c.ramalContato = EdtRamalContato->text();
    c.telefone = CbxTelefone->currentText();
    c.ramal = EdtRamal->text();
    c.tipoTelefone = EdtTipoTel->text();
    return c;
}

// White marks a field open to typing, pale yellow a read-only one; only the base colour of the
// palette is changed.
void TFrmCdCliente::pintar(QWidget* w, bool editavel) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, editavel ? QColor(Qt::white) : QColor(255, 255, 225));
    w->setPalette(p);
}

// The edits that bloquearCampos and liberarCampos switch together. A new edit has to be added
// here, or it would stay open to typing while browsing. EdtCodigo is left out because the operator
// never types it, and so are the hidden codes that the combos fill.
std::vector<QLineEdit*> TFrmCdCliente::editaveis() const {
    return {MskCpf,        MskCgc,         MskInscricao,    MskInscricao2, MskInscricaoMunic, MskNascimento,
            EdtLimite,     EdtNome,        EdtDescVista,    EdtCdMatriz,   EdtHomePage,       EdtEmail,
            EdtEmail_Danfe, EdtEndereco,   EdtDias,         edtComissao,   EdtDia2,           EdtBairro,
            EdtCidade,     EdtComplemento, EdtCep,          EdtIdentidade, EdtRazao,          EdtContato,
            EdtTelContato, EdtRamalContato, EdtMotivo,      EdtLocalizacao, EdtPrevenda,      EdtNumero,
            EdtContrato,   EdtDataChegada, EdtDataSaida,    EdtVisitas,    EdtEquipamento,    EdtRamais,
            Edtoutros};
}

void TFrmCdCliente::bloquearCampos() {
    for (QWidget* w : std::initializer_list<QWidget*>{CbBtpCli, CbxVendedor, CbxRegiao, CbxCidade, DtCadastro,
                                                      ckRestricao, CkAtacado, CkbAtivosD, ckbIsento, CkVista,
                                                      ckbIndIEDest, BtnCriarNrCartao, CbxFaturaUnica,
                                                      CbxNaoEmiteBoleto})
        w->setEnabled(false);
    // The telephones go against the rest: open while browsing, where they are kept by their own
    // form, and locked while editing. For a new customer BtnMdNovoClick opens the box again, but
    // not the button, as that customer is not stored yet.
    for (QWidget* w : std::initializer_list<QWidget*>{SBtnTelefone, CbxTelefone, EdtRamal, EdtTipoTel})
        w->setEnabled(true);
    for (QLineEdit* e : editaveis()) {
        e->setReadOnly(true);
        pintar(e, false);
    }
    for (QLineEdit* e : {EdtCodigo, EdtTipoTel}) {
        e->setReadOnly(true);
        pintar(e, false);
    }
    MmCliente->setReadOnly(true);
    CbxEstado->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{CBStatus, CbxEquipamento, CBTecnico}) w->setEnabled(false);
    if (PgCtrolMdCadastro->currentWidget() == TBSheetMdCadastroDados) EdtNome->setFocus();
    else if (PgCtrolMdCadastro->currentWidget() == TabSheet1) EdtDias->setFocus();
}

// Opens the fields for typing, but sets neither the status nor the buttons. BtnMdNovoClick locks
// some of the controls again afterwards, so there this call has to come first.
void TFrmCdCliente::liberarCampos() {
    for (QWidget* w : std::initializer_list<QWidget*>{CbBtpCli, CbxVendedor, CbxRegiao, CbxCidade, DtCadastro,
                                                      ckRestricao, CkAtacado, CkbAtivosD, ckbIsento, CkVista,
                                                      ckbIndIEDest, BtnCriarNrCartao, CbxFaturaUnica,
                                                      CbxNaoEmiteBoleto, CbxEstado, CBStatus, CbxEquipamento,
                                                      CBTecnico})
        w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{SBtnTelefone, CbxTelefone, EdtRamal, EdtTipoTel})
        w->setEnabled(false);
    for (QLineEdit* e : editaveis()) {
        e->setReadOnly(false);
        pintar(e, true);
    }
    MmCliente->setReadOnly(false);
}

// Goes by the code of the current list row, not by EdtCodigo; with no row the box is emptied. When
// the reading throws, the assignment has not happened yet, so vector and box still agree on what
// they showed before.
void TFrmCdCliente::carregarTelefonesDoCliente() {
    const TLinhaCliente* l = linhaDaLista();
    telefonesDoCombo_ = l ? listarTelefones(conexao(), inteiroOuZero(l->valor(QStringLiteral("Codigo"))))
                          : std::vector<TTelefoneCliente>();
    CbxTelefone->clear();
    for (const TTelefoneCliente& t : telefonesDoCombo_) CbxTelefone->addItem(t.numero);
    CbxTelefone->setCurrentIndex(telefonesDoCombo_.empty() ? -1 : 0);
    EdtRamal->setText(telefonesDoCombo_.empty() ? QString() : telefonesDoCombo_.front().ramal);
    EdtTipoTel->setText(telefonesDoCombo_.empty() ? QString() : telefonesDoCombo_.front().tipo);
}

// --- navigation and tabs -------------------------------------------------------------------------

void TFrmCdCliente::BtnMdPrimeiroClick() {
    // The base class moves the list's row first; the customer is then loaded from the row that
    // became current. The other three navigation buttons work in the same order.
    TFrmMdCadastro::BtnMdPrimeiroClick();
    carregarClienteOuDizer();
}
void TFrmCdCliente::BtnMdProximoClick() {
    TFrmMdCadastro::BtnMdProximoClick();
    carregarClienteOuDizer();
}
void TFrmCdCliente::BtnMdAnteriorClick() {
    TFrmMdCadastro::BtnMdAnteriorClick();
    carregarClienteOuDizer();
}
void TFrmCdCliente::BtnMdUltimoClick() {
    TFrmMdCadastro::BtnMdUltimoClick();
    carregarClienteOuDizer();
}

void TFrmCdCliente::BtnMdCancelarClick() {
    TFrmMdCadastro::BtnMdCancelarClick();
    bloquearCampos();
    // Comes before carregarCliente because refilling the combo drops its choice, and loading the
    // customer selects the seller again.
    carregarVendedores();
    carregarCliente();
}

void TFrmCdCliente::BtnMdImprimirClick() {
    ui::mostrar({QStringLiteral("Impressão dos clientes só é permitido no dulm."), TITULO_ATENCAO,
                 ui::Icone::Informacao});
}

void TFrmCdCliente::PgCtrolMdCadastroChange() {
    // What is being typed stays through tab changes: the record is reloaded
    // only while browsing.
    const TipoStatus antes = Status();
    // Copied before the base class's handler runs, so that an editing status can be put back below
    // whatever that handler did to it.
    TFrmMdCadastro::PgCtrolMdCadastroChange();
    QWidget* aba = PgCtrolMdCadastro->currentWidget();
    if (aba == TBSheetMdCadastroConsulta) {
        if (antes.editando()) definirStatus(antes);
        // Raised by a save or an alteration, so the list is read again once on the next return to
        // its tab.
        if (salvouOCiente) consultarClientes();
        salvouOCiente = false;
    } else if (aba == TBSheetMdCadastroDados) {
        if (antes.editando()) {
            TrataBotoesPadrao(*antes.unico());
            return;
        }
        carregarClienteOuDizer();
        bloquearCampos();
        TrataBotoesPadrao(Tstatus::Padrao);
        definirStatus({Tstatus::Padrao});
    } else if (aba == TbSheetRelatorio) {
        BtnMdImprimir->setEnabled(true);
        ComboBox2->setFocus();
    }
}

void TFrmCdCliente::TBSheetMdCadastroConsultaEnter() {
    TFrmMdCadastro::TBSheetMdCadastroConsultaEnter();
    BtnMdImprimir->setEnabled(true);
    if (EdtConsulta->isVisible()) EdtConsulta->setFocus();
    else if (dtData1->isVisible()) dtData1->setFocus();
}

void TFrmCdCliente::DBGrid1DblClick() {
    carregarClienteOuDizer();
    mostrarAba(TBSheetMdCadastroDados);
    // Follows the tab change because bloquearCampos gives the focus to a field of the tab that is
    // visible.
    bloquearCampos();
    TrataBotoesPadrao(Tstatus::Padrao);
    definirStatus({Tstatus::Padrao});
}

// --- new, alter, save, delete -------------------------------------------------------------------------

bool TFrmCdCliente::permitido(const QString& nivel) {
    // `nivel` is N, A or E, as the new, alter and delete buttons pass it. A refusal also runs the
    // cancel, so the caller has only to return. With no permissions in the context the access is
    // refused and the message given here.
    if (ctx_.permissoes && verificarAcesso(*ctx_.permissoes, QStringLiteral("11"), nivel) == QLatin1String("S"))
        return true;
    if (!ctx_.permissoes) ui::informacao(QStringLiteral("Acesso Negado!"));
    BtnMdCancelarClick();
    return false;
}

// Called after the write is settled, outside its transaction: the event tells what was stored and
// takes no part in storing it.
void TFrmCdCliente::registrarEvento(const QString& evento, int codigo) {
    TRegistroDeEventos log(conexao());
    QDateTime agora;
    // The hour comes from the database where possible and from the computer's clock otherwise, so
    // the event still gets one. Only the time of `agora` is used: the day logged is the business
    // date.
    try {
        agora = pegaDataHoraBanco(conexao());
    } catch (const std::exception&) {
        agora = QDateTime::currentDateTime();
    }
    log.SalvarLogEventos(evento, db::dataHoraLocal(ctx_.dataNegocio, QTime(0, 0)), agora.time().toString(QStringLiteral("hh:mm:ss")),
                         QString::number(codigo), QString(), Currency(), inteiroOuZero(ctx_.codigoOperador), QStringLiteral("1"),
                         true, true);
}

void TFrmCdCliente::BtnMdNovoClick() {
    TFrmMdCadastro::BtnMdNovoClick();
    if (!permitido(QStringLiteral("N"))) return;
    // A new record is a new inclusion, unless the last one is still in doubt.
    if (!inclusaoEmDuvida_) inclusao_ = db::Operacao();
    CbxTelefone->clear();
    telefonesDoCombo_.clear();
    limparCamposDaAba(TBSheetMdCadastroDados);
    // Read again after the base class has changed the status, because in an editing status only
    // the active sellers are offered.
    carregarVendedores();
    liberarCampos();
    Label10->setText(QStringLiteral("Cliente -> "));
    CkbAtivosD->setChecked(true);
    // A new customer starts active and the tick is locked so that he stays so; BtnMdSalvarClick
    // enables it again once the date checks have passed.
    CkbAtivosD->setEnabled(false);
    ckbIsento->setChecked(false);
    // liberarCampos has just closed the telephone box. It is opened again here, since the
    // inclusion stores the first telephone typed in it.
    for (QWidget* w : std::initializer_list<QWidget*>{CbxTelefone, EdtRamal, EdtTipoTel}) w->setEnabled(true);
    EdtRamal->setReadOnly(false);
    EdtTipoTel->setReadOnly(false);
    RgPessoaD->setItemIndex(0);
    RgPessoaDClick();
    CbBtpCli->setCurrentIndex(tipos_.empty() ? -1 : 0);
    CbxRegiao->setCurrentIndex(regioes_.empty() ? -1 : 0);
    EdtDias->setText(QStringLiteral("0"));
    RgTpVencimento->setItemIndex(0);
    // Called by hand after the index is set, for the caption of the day field and for hiding the
    // second due date.
    RgTpVencimentoClick();
    for (QLineEdit* e : {EdtDescVista, EdtDescPrazo, edtComissao}) e->setText(QStringLiteral("0,00"));
    // Another till may take this number first: salvarNovo shows the code really drawn. Until then
    // it stands for the customer in the CPF/CNPJ look-up made on saving.
    EdtCodigo->setText(QString::number(proximoCodigoCliente(conexao())));
    DtCadastro->setDate(diaDoNegocio(ctx_));
    CbxCidade->setEnabled(true);
    EdtCidade->hide();
    MskNascimento->setText(dataTexto(QDate::currentDate()));
    EdtLimite->setText(ctx_.limiteCredito.formatar(2));
    if (PgCtrolMdCadastro->currentWidget() == TBSheetMdCadastroDados) EdtNome->setFocus();
    else EdtDias->setFocus();
    // Passing valid dates keeps them as given, so the contract proposed runs 365 days from the
    // business date.
    mostrarDatasContrato(diaDoNegocio(ctx_), diaDoNegocio(ctx_).addDays(365));
    CbxFaturaUnica->setChecked(false);
    CbxNaoEmiteBoleto->setChecked(false);
}

void TFrmCdCliente::BtnMdAlterarClick() {
    TFrmMdCadastro::BtnMdAlterarClick();
    if (!permitido(QStringLiteral("A"))) return;
    alteracao_ = db::Operacao();   // a new alteration
    // Kept for salvarAlteracao, which asks about the EFD only when the CNPJ on screen differs from
    // this one.
    cnpjAnterior = MskCgc->text();
    const TLinhaCliente* l = linhaDaLista();
    // The mark N in Excluir closes the customer to alteration as well as to deletion.
    if (!l || l->valor(QStringLiteral("Excluir")).toUpper() == QLatin1String("N")) {
        ui::aviso(QStringLiteral("Este cliente não pode ser alterado!"), QStringLiteral("Aviso"));
        BtnMdCancelarClick();
        return;
    }
    liberarCampos();
    carregarVendedores();
    // Refilling the sellers dropped the choice, so it is made again from the list row. An inactive
    // seller is no longer among them and has to be replaced before the save goes through.
    selecionarVendedor(inteiroOuZero(l->valor(QStringLiteral("cdPessoa_1"))));
    // Taken with the record loaded and nothing typed yet: these nine values are the "before" that
    // the change log compares with what is stored.
    vetorSpedAntes = vetorSped(lerDoFormulario());
    CbxEstado->setEnabled(true);
    if (PgCtrolMdCadastro->currentWidget() == TBSheetMdCadastroDados) EdtNome->setFocus();
    else EdtDias->setFocus();
}

void TFrmCdCliente::BtnMdSalvarClick() {
    // The checks run in order, and each one that fails returns before anything is stored. The
    // look-up of the CPF/CNPJ in the database comes near the end, when the fields themselves have
    // passed.
    TFrmMdCadastro::BtnMdSalvarClick();
    if (CbxVendedor->currentIndex() < 0) {
        ui::aviso(QStringLiteral("Selecione o vendedor!"), TITULO_ATENCAO);
        mostrarAba(TBSheetMdCadastroDados);
        CbxVendedor->setFocus();
        return;
    }
    const bool juridica = RgPessoaD->itemIndex() == 1;
    // The company name is required of a company only, and the kind may have been changed since the
    // last save, so the mark is set anew each time.
    marcarObrigatorio(EdtRazao, juridica);
    // The field the keys are still in (saved with Alt+S) was never left:
    // its check runs now, as a Tab would run it, and a refusal stores nothing.
    if (auto* campo = qobject_cast<QLineEdit*>(QApplication::focusWidget()); campo && isAncestorOf(campo)) {
        // A message box taking the focus must not run it a second time.
        const QScopedValueRollback<bool> semSegundaSaida(saindo_, true);
        if (!sairDoCampo(campo)) return;
    }
    if (!verificarCamposObrigatorios(TBSheetMdCadastroDados)) return;
    // An amount that is no number (a text set with no field left) is said,
    // not stored as zero.
    for (QLineEdit* e : {EdtLimite, EdtDescVista, EdtDescPrazo, edtComissao}) {
        // validarValor also rewrites the field, so lerDoFormulario later finds the normalized
        // text: 12,5 has become 12,50 and a blank has become 0,00.
        if (validarValor(e)) continue;
        mostrarAba(TBSheetMdCadastroDados);
        e->setFocus();
        return;
    }
    // A date that is no date would be stored as none: said, and nothing stored.
    struct DataDigitada {
        QLineEdit* campo;
        QWidget* aba;
        // False for a date that does not count, such as the birth date of a company or the
        // contract dates where no contracts are kept; it is then passed over even if wrong.
        bool usada;
        const char* mensagem;
    };
    for (const DataDigitada& d :
         {DataDigitada{MskNascimento, TBSheetMdCadastroDados, !juridica,
                       "Data de nascimento inválida: digite dia, mês e ano (dd/mm/aaaa) ou deixe em branco."},
          DataDigitada{EdtDataChegada, TbSheetContratos, ctx_.contratos,
                       "Data inicial do contrato inválida: digite dia, mês e ano (dd/mm/aaaa)."},
          DataDigitada{EdtDataSaida, TbSheetContratos, ctx_.contratos,
                       "Data final do contrato inválida: digite dia, mês e ano (dd/mm/aaaa)."}}) {
        if (!d.usada || dataDigitadaAceita(d.campo->text())) continue;
        ui::aviso(QString::fromUtf8(d.mensagem));
        mostrarAba(d.aba);
        d.campo->setFocus();
        return;
    }
    CkbAtivosD->setEnabled(true);
    ckbIsento->setEnabled(true);
    if (RgPessoaD->itemIndex() < 0) {
        ui::aviso(QStringLiteral("Você deve especificar se o cliente é pessoa física ou jurídica!"));
        return;
    }
    // A code left over without a chosen city is dropped, so the test below refuses both cases: no
    // city, and a city without a code.
    if (CbxCidade->currentIndex() < 0) EdtCdMunicipio->clear();
    if (EdtCdMunicipio->text().isEmpty()) {
        ui::erro(QStringLiteral("Selecione a cidade novamente"));
        CbxCidade->setFocus();
        return;
    }
    QLineEdit* documento = juridica ? MskCgc : MskCpf;
    const QString recusa = conferirDocumento(juridica, documento->text());
    if (!recusa.isEmpty()) {
        ui::aviso(recusa);
        mostrarAba(TBSheetMdCadastroDados);
        documento->clear();
        documento->setFocus();
        return;
    }
    try {
        const QString outro = outroClienteComDocumento(conexao(), inteiroOuZero(EdtCodigo->text()), juridica,
                                                       documento->text());
        // With no other holder found now, the store looks again under its lock and refuses if one
        // has appeared. When the operator accepts a duplicate this stays false, or the store would
        // refuse what was just agreed to.
        documentoSemOutro_ = outro.isEmpty();
        if (!outro.isEmpty()) {
            bool sim = false;
            {
                SemEnterComoTab semEnter;
                sim = ui::pergunta(perguntaDocumentoDuplicado(juridica, outro));
            }
            if (PgCtrolMdCadastro->currentWidget() == TBSheetMdCadastroDados) EdtNome->setFocus();
            else EdtDias->setFocus();
            if (!sim) return;
        }
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
        return;
    }
    if (!TCampoData::conferidas({{DtCadastro, QStringLiteral("de cadastro")}})) return;
    // Only a status that is exactly Novo goes to the inclusion; any other is stored as an
    // alteration of the customer whose code is on screen.
    if (Status() == TipoStatus{Tstatus::Novo}) salvarNovo();
    else salvarAlteracao();
}

void TFrmCdCliente::salvarNovo() {
    using S = TInclusaoCliente::Situacao;
    TRegistroCliente c = lerDoFormulario();
    c.documentoSemOutro = documentoSemOutro_;
    TInclusaoCliente r;
    // Lowered when the attempt ends in an exception: the NaoGravada set then speaks for this
    // attempt alone and must not close an earlier one still in doubt.
    bool resolvida = true;
    try {
        // The same key on every retry of this record until it is settled.
        r = incluirCliente(conexao(), c, {ctx_.dataNegocio, ctx_.codigoOperador}, inclusao_);
    } catch (const db::ErroBanco&) {
        r.situacao = S::NaoGravada;
        resolvida = false;   // an earlier attempt still in doubt stays so
    } catch (const Excecao& e) {
        // Refused, nothing stored (another till's customer took the CPF/CNPJ
        // meanwhile): said as it is; the typing stays, the next save asks.
        ui::erro(e.mensagem());
        return;
    } catch (const std::exception&) {
        r.situacao = S::NaoGravada;
        resolvida = false;   // an earlier attempt still in doubt stays so
    }
    // What the key stored is named as it was first saved.
    const QString nomeDaChave = inclusaoEmDuvida_ ? inclusaoNome_ : c.nome;
    // Entering doubt keeps the customer's name and writes the pending entry, which a later opening
    // of the form takes up. A real answer to a key in doubt erases both. A second doubtful answer,
    // or a failure while in doubt, leaves them as they are.
    if (r.situacao == S::EmDuvida && !inclusaoEmDuvida_) {
        inclusaoEmDuvida_ = true;
        inclusaoNome_ = c.nome;
        pendencias().guardar({inclusao_, QStringLiteral("a inclusão do cliente ") + c.nome, c.nome, 0});
    } else if (r.situacao != S::EmDuvida && resolvida && inclusaoEmDuvida_) {
        inclusaoEmDuvida_ = false;
        inclusaoNome_.clear();
        pendencias().apagar(QStringLiteral("CLIENTE"));
    }
    if (r.situacao != S::Gravada) {
        // Everything typed stays: the operator corrects and saves again.
        // Failed with the first attempt still in doubt: not known either.
        ui::erro(r.situacao == S::EmDuvida || inclusaoEmDuvida_
                     ? mensagemEscritaEmDuvida(QStringLiteral("a inclusão do cliente ") + nomeDaChave,
                                               QStringLiteral("foi gravada"))
                     : QStringLiteral("Não foi possivel salvar os dados!"));
        EdtCodigo->setEnabled(false);
        return;
    }
    // The settled key is replaced at once: a further inclusion under it would be answered with
    // this customer's code instead of being stored.
    inclusao_ = db::Operacao();
    const int codigo = r.codigo;
    // The code drawn by the store, which may differ from the one proposed. It has to be in the
    // field before mostrarComoGravado, which finds the customer's row by it.
    EdtCodigo->setText(QString::number(codigo));
    salvouOCiente = true;
    ui::informacao(r.deOutraTentativa ? mensagemPendenteGravada(QStringLiteral("a inclusão do cliente %1 (código %2)")
                                                                    .arg(nomeDaChave)
                                                                    .arg(codigo),
                                                                QStringLiteral("foi gravada"))
                                      : QStringLiteral("Inclusão Ok!"));
    registrarEvento(QStringLiteral("Cadastro de cliente"), codigo);
    bloquearCampos();
    TrataBotoesPadrao(Tstatus::Padrao);
    definirStatus({Tstatus::Padrao});
    mostrarComoGravado();
}

void TFrmCdCliente::mostrarComoGravado() {
    // Finds the row through the code in EdtCodigo, and carregarCliente then reads the customer of
    // that row, including the fresh lidoDoCliente_ the next alteration rests on.
    consultarClientes();
    // The list stays on the saved customer's row when it lists him (else on
    // its first), which reloads nothing by itself.
    try {
        carregarCliente();
    } catch (const std::exception&) {
        // The server out of reach right after the save: the next alteration
        // is refused as changed, nothing written over.
    }
}

void TFrmCdCliente::salvarAlteracao() {
    TRegistroCliente c = lerDoFormulario();
    // The values as read, not as shown: with them the store tells a change made by another till
    // from one typed here.
    c.lido = lidoDoCliente_;
    c.documentoSemOutro = documentoSemOutro_;
    if (c.juridica && MskCgc->text() != cnpjAnterior) {
        bool temNFe = false;
        try {
            // Asked only for a company whose CNPJ was changed; when the question cannot be
            // answered, nothing is stored.
            temNFe = clienteTemNFeNoMes(conexao(), c.cdPessoa);
        } catch (const std::exception& e) {
            ui::erro(mensagemDe(e));
            return;
        }
        if (temNFe) {
            ui::aviso(QStringLiteral("Não é correto alteração do campo CNPJ porque o mesmo já está na EFD (SPED) deste "
                                     "mês.\r\nEsta alteração vai gerar um erro no EFD (SPED).Dica: Fazer um novo "
                                     "cadastro para este CNPJ, ou aguarde a virada do mês."),
                      TITULO_ATENCAO);
            if (ui::pergunta(QStringLiteral("Clique em Sim para salvar as alterações exceto CNPJ, e Não para alterar "
                                            "inclusive o CNPJ"),
                             QStringLiteral("Confirmação"), ui::Resposta::Sim)) {
                // Yes puts the old CNPJ back both on screen and in the record already collected
                // from it. No goes on with the new one: neither answer stops the save.
                MskCgc->setText(cnpjAnterior);
                c.cnpj = cnpjAnterior;
            }
        }
    }
    using S = TInclusaoCliente::Situacao;
    TInclusaoCliente r;
    try {
        // The same key on every retry of this alteration until it is settled.
        r = alterarCliente(conexao(), c, vetorSpedAntes, {ctx_.dataNegocio, ctx_.codigoOperador}, alteracao_);
    } catch (const db::ErroBanco&) {
        ui::erro(QStringLiteral("Não foi possivel alterar os dados!"));
        return;
    } catch (const Excecao& e) {
        // Changed by another till since it was read (or gone): said as it is,
        // the edits stay on screen.
        ui::erro(e.mensagem());
        return;
    } catch (const std::exception&) {
        // The edits stay on screen, still in alteration.
        ui::erro(QStringLiteral("Não foi possivel alterar os dados!"));
        return;
    }
    const QString oQue = QStringLiteral("a alteração do cliente %1").arg(c.cdPessoa);
    if (r.situacao == S::EmDuvida) {
        // Kept as typed: saving again settles it, never writes it twice.
        ui::erro(mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravada")));
        return;
    }
    // alteracao_ is kept here, as after an exception, so the next save of the same edits goes out
    // under the same key.
    if (r.situacao == S::NaoGravada) {
        ui::erro(QStringLiteral("Não foi possivel alterar os dados!"));
        return;
    }
    // Settled, so the key is dropped; BtnMdAlterarClick makes another one anyway when an
    // alteration begins.
    alteracao_ = db::Operacao();
    ui::informacao(r.deOutraTentativa ? mensagemPendenteGravada(oQue, QStringLiteral("foi gravada"))
                                      : QStringLiteral("Alteração ok!"));
    registrarEvento(QStringLiteral("Alteração de Cliente"), c.cdPessoa);
    salvouOCiente = true;
    bloquearCampos();
    TrataBotoesPadrao(Tstatus::Padrao);
    definirStatus({Tstatus::Padrao});
    mostrarComoGravado();
}

void TFrmCdCliente::BtnMdExcluirClick() {
    TFrmMdCadastro::BtnMdExcluirClick();
    if (!permitido(QStringLiteral("E"))) return;
    const TLinhaCliente* l = linhaDaLista();
    if (!l) return;
    if (l->valor(QStringLiteral("Excluir")).toUpper() == QLatin1String("N")) {
        ui::mostrar({QStringLiteral("Este cliente não pode ser excluido!"), TITULO_ATENCAO, ui::Icone::Informacao});
        BtnMdCancelarClick();
        return;
    }
    if (!ui::pergunta(QStringLiteral("Confirma a exclusão deste cliente?"))) return;
    // Copied now, because the list is read again at the end and the row `l` points to is gone by
    // then.
    const int codigo = inteiroOuZero(l->valor(QStringLiteral("Codigo")));
    // A launch or an equipment of the customer, or a pre-sale of it loaded
    // on a till, stops the deletion, found before the questions or, stored
    // or loaded meanwhile by another till, by the deletion itself.
    const auto impedida = [](const TImpedimentosExclusao& imp) {
        if (imp.lancamentos) {
            ui::mostrar({QStringLiteral("Este cliente possui lancamentos. Você não poderá excluí-lo!"), TITULO_ATENCAO,
                         ui::Icone::Informacao});
            return true;
        }
        if (imp.equipamentos) {
            ui::mostrar({QStringLiteral("Este cliente possui equipamentos. Você não poderá excluí-lo!"), TITULO_ATENCAO,
                         ui::Icone::Informacao});
            return true;
        }
        if (!imp.mensagemPrevendaEmUso.isEmpty()) {
            ui::mostrar({imp.mensagemPrevendaEmUso, TITULO_ATENCAO, ui::Icone::Informacao});
            return true;
        }
        if (imp.prevendasNovas > 0) {
            ui::mostrar({mensagemPrevendasNovas(imp.prevendasNovas), TITULO_ATENCAO, ui::Icone::Informacao});
            return true;
        }
        return false;
    };
    // What the operator agreed to lose along with the customer. With 2 accepted and 3 found by the
    // deletion, it answers prevendasNovas 3 and deletes nothing.
    int prevendasAceitas = 0;
    try {
        const TImpedimentosExclusao imp = impedimentosExclusao(conexao(), codigo);
        if (impedida(imp)) return;
        prevendasAceitas = imp.prevendasAbertas;
        if (imp.prevendasAbertas > 0 &&
            !ui::pergunta(QStringLiteral("Este cliente tem %1 pré-venda(s) em aberto, que serão excluídas com ele. "
                                         "Deseja continuar?")
                              .arg(imp.prevendasAbertas)))
            return;
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
        return;
    }
    // The same key while the same customer's deletion is unsettled.
    if (exclusaoDe_ != codigo) exclusao_ = db::Operacao();
    // The key belongs to this customer's deletion. Used for another customer, it would answer with
    // the outcome of the earlier one, which is why a different code gets a new key above.
    exclusaoDe_ = codigo;
    const QString oQue = QStringLiteral("a exclusão do cliente %1").arg(codigo);
    using S = TInclusaoCliente::Situacao;
    try {
        TImpedimentosExclusao imp;
        const TInclusaoCliente r = excluirCliente(conexao(), codigo, exclusao_, imp, prevendasAceitas);
        // Any answer other than doubt ends the key, also that of a deletion that was stopped; when
        // in doubt it stays for the next click on the same customer.
        if (r.situacao != S::EmDuvida) exclusao_ = db::Operacao();
        // Looked at before the situation, since a stopped deletion has stored nothing and has a
        // reason of its own to tell.
        if (impedida(imp)) return;
        if (r.situacao == S::EmDuvida) {
            // The server out of reach: the list stays on the customer, and
            // deleting it again settles it.
            ui::erro(mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravada")));
            return;
        }
        if (r.situacao == S::NaoGravada) {
            ui::erro(mensagemEscritaNaoGravada(oQue, QStringLiteral("foi gravada"),
                                               QStringLiteral("Exclua o cliente de novo."), MomentoDaEscrita::CommitSemResposta));
        } else {
            ui::informacao(r.deOutraTentativa ? mensagemPendenteGravada(oQue, QStringLiteral("foi gravada"))
                                              : QStringLiteral("Cliente excluído com sucesso!"));
            registrarEvento(QStringLiteral("Exclusão de cliente."), codigo);
        }
    } catch (const std::exception&) {
        ui::erro(QStringLiteral("Você não pode excluir este cliente!"));
    }
    EdtNome->setFocus();
    try {
        TFrmMdCadastro::BtnMdProximoClick();
        const TLinhaCliente* proxima = linhaDaLista();
        // consultarClientes looks for this code, so the list, read again without the deleted
        // customer, stays on the one that followed him.
        EdtCodigo->setText(proxima ? proxima->valor(QStringLiteral("Codigo")) : QString());
        consultarClientes();
        carregarCliente();
    } catch (const std::exception&) {
        // The server out of reach: the list stays as it was, and what
        // happened to the deletion was told above.
    }
}

// --- entry rules --------------------------------------------------------------------------------------

void TFrmCdCliente::RgPessoaDClick() {
    // Only visibility changes: the fields of the hidden kind keep their text, so that going back
    // to the first choice finds it again.
    const bool juridica = RgPessoaD->itemIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{MskCpf, LblCpf, LblIdade, MskNascimento, LblIdentidade,
                                                      EdtIdentidade, LblNaruralidade, EdtNaturalidade, MskInscricao2})
        w->setVisible(!juridica);
    for (QWidget* w : std::initializer_list<QWidget*>{MskCgc, LblCgc, MskInscricao, LblInscMunicipal, MskInscricaoMunic,
                                                      Label1, EdtRazao, LblContato, EdtContato, Label2, EdtTelContato,
                                                      LblRamalContato, EdtRamalContato})
        w->setVisible(juridica);
    // One caption serves both kinds, next to whichever of the two registration edits is visible.
    LblInscricao->setVisible(true);
}

void TFrmCdCliente::RgTpVencimentoClick() {
    switch (RgTpVencimento->itemIndex()) {
    case 0:
        LblDias->setText(QStringLiteral("Sem vencimento"));
        // The normal rule takes no day, so whatever was typed is replaced by 0; the other rules
        // leave the day as it stands.
        EdtDias->setText(QStringLiteral("0"));
        break;
    case 1: LblDias->setText(QStringLiteral("Data base")); break;
    case 2: LblDias->setText(QStringLiteral("Dias após a venda")); break;
    case 3: LblDias->setText(QStringLiteral("1º Venc")); break;
    default: break;
    }
    // Only the rule of two due dates has a second day. When hidden, EdtDia2 keeps its value and
    // lerDoFormulario still reads it.
    const bool dois = RgTpVencimento->itemIndex() == 3;
    LblDia2->setVisible(dois);
    EdtDia2->setVisible(dois);
    if (dois) LblDia2->setText(QStringLiteral("2º Venc"));
    EdtDias->setEnabled(true);
}

bool TFrmCdCliente::EdtDiasExit(bool segundo) {
    // Like the other checks made on leaving a field, it answers true when accepted. On false the
    // message has been shown and the focus put back, and a save under way gives up.
    const QString m = conferirDiaVencimento(RgTpVencimento->itemIndex(), Status().editando(), segundo,
                                            EdtDias->text(), EdtDia2->text());
    if (m.isEmpty()) return true;
    {
        SemEnterComoTab semEnter;
        ui::aviso(m);
    }
    (segundo ? EdtDia2 : EdtDias)->setFocus();
    return false;
}

bool TFrmCdCliente::EdtCepExit() {
    const QString cep = EdtCep->text().trimmed();
    // Blank is accepted. Otherwise only the length counts here, as the validator lets nothing but
    // digits in.
    if (cep.isEmpty() || cep.size() == 8) return true;
    ui::aviso(QStringLiteral("CEP inválido, favor preencher corretamente."));
    EdtCep->setFocus();
    return false;
}

bool TFrmCdCliente::EdtCdMatrizExit() {
    const QString codigo = EdtCdMatriz->text().trimmed();
    // Blank means no matriz and needs no look-up. Any other code has to exist in Cliente, so this
    // check queries the database and may throw; eventFilter tells such a failure.
    if (codigo.isEmpty()) return true;
    db::Query q(conexao());
    q.setSQL(QStringLiteral("Select cdPessoa From Cliente {NOLOCK} Where cdPessoa = :cdMatriz"));
    q.param(QStringLiteral("cdMatriz"), inteiroOuZero(codigo));
    q.open();
    if (!q.eof()) return true;
    ui::aviso(QStringLiteral("Não existe cliente cadastrado com esse código!"), TITULO_ATENCAO);
    EdtCdMatriz->clear();
    EdtCdMatriz->setFocus();
    return false;
}

bool TFrmCdCliente::validarValor(QLineEdit* edit) {
    const std::optional<QString> v = normalizarValor(edit->text());
    if (!v) {
        ui::aviso(QStringLiteral("Valor inválido: digite um número, com a vírgula para os centavos."));
        edit->setFocus();
        return false;
    }
    // Written back in the common form: 7,5 becomes 7,50 and a blank becomes 0,00, so what is on
    // screen is what a save reads.
    edit->setText(*v);
    return true;
}

void TFrmCdCliente::CbxEstadoChange() {
    // Whatever the state, this ends with no city chosen and no municipality code. Callers that
    // know the city, mostrarCliente and SpdBtnCEPClick, must select it after this call and not
    // before.
    municipios_.clear();
    if (CbxEstado->currentIndex() >= 0) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("Select dsMunicipio, cdMunicipio From Municipio {NOLOCK} Where dsUF = :DSUF "
                                "Order By 1"));
        q.param(QStringLiteral("DSUF"), CbxEstado->currentText());
        q.open();
        for (; !q.eof(); q.next())
            municipios_.emplace_back(q.campo(0).asString().trimmed(), q.campo(1).asString().trimmed());
    }
    // The first item added to an empty combo selects itself; blocked, that does not write the code
    // of a city nobody chose.
    QSignalBlocker bloqueio(CbxCidade);
    CbxCidade->clear();
    for (const auto& m : municipios_) CbxCidade->addItem(m.first);
    CbxCidade->setCurrentIndex(-1);
    EdtCdMunicipio->clear();
}

void TFrmCdCliente::CbxCidadeChange() {
    const int i = CbxCidade->currentIndex();
    // municipios_ holds name and code in the order of the combo. The code is kept as text, and no
    // choice empties it.
    EdtCdMunicipio->setText(i >= 0 && i < static_cast<int>(municipios_.size())
                                ? municipios_[static_cast<std::size_t>(i)].second
                                : QString());
}

void TFrmCdCliente::SpdBtnCEPClick() {
    // An enabled Alterar button means that the record is only being browsed, when no field may be
    // filled in.
    if (BtnMdAlterar->isEnabled() || EdtCep->text().trimmed().isEmpty()) return;
    TEnderecoCep e;
    buscarEnderecoPeloCep(retornarSomenteNumeros(EdtCep->text()), e, ctx_.cep);
    if (e.bairro.isEmpty()) {
        EdtCep->setFocus();
        ui::informacao(QStringLiteral("CEP não encontrado."));
        return;
    }
    CbxEstado->setCurrentIndex(CbxEstado->findText(e.UF.trimmed()));
    CbxEstadoChange();
    // A plus sign in the answer is turned into a blank: Belo+Horizonte becomes Belo Horizonte,
    // which the comparison with the list of cities below needs.
    auto semMais = [](QString t) { return t.replace(QLatin1Char('+'), QLatin1Char(' ')).trimmed(); };
    const QString cidade = semMais(e.cidade);
    int indice = -1;
    for (std::size_t i = 0; i < municipios_.size(); ++i)
        if (RetiraAcento(municipios_[i].first).compare(RetiraAcento(cidade), Qt::CaseInsensitive) == 0)
            indice = static_cast<int>(i);
    CbxCidade->setCurrentIndex(indice);
    CbxCidadeChange();
    EdtBairro->setText(semMais(e.bairro));
    EdtEndereco->setText(semMais(e.logradouro));
}

void TFrmCdCliente::BtBtnMapaClick() {
    // The address comes from the list row, so one typed but not saved yet is not the one on the
    // map.
    if (const TLinhaCliente* l = linhaDaLista()) exibirMapa(enderecoDoMapa(*l));
}

void TFrmCdCliente::BtnCriarNrCartaoClick() {
    try {
        EdtnrCartao->setText(numeroCartaoFidelidade(EdtCodigo->text()));
    } catch (const Excecao& e) {
        ui::aviso(e.mensagem());
    }
}

void TFrmCdCliente::SBtnTelefoneClick() {
    FormQueChamamouC(EdtCodigo->text());
    FormQueChamamouN(EdtNome->text());
    // The telephones are read before the form is shown: a failure is told
    // there and the form does not open (nothing crosses its event loop).
    std::unique_ptr<TFrmCdTelefone> telefones;
    try {
        telefones = std::make_unique<TFrmCdTelefone>(conexao(), this, ctx_.pastaDoCaixa);
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("Não foi possível abrir os telefones do cliente: ") + mensagemDe(e));
    }
    if (telefones && telefones->lerAntesDeAbrir()) telefones->exec();
    telefones.reset();
    try {
        // Read again because the telephone form may have added, changed or deleted some; the box
        // goes back to the first of them.
        carregarTelefonesDoCliente();
    } catch (const std::exception&) {
        // The server out of reach as the telephones close: the box keeps
        // what it showed (what the telephone form did was told there).
    }
}

// --- contracts ------------------------------------------------------------------------------------

void TFrmCdCliente::Button1Click() {
    // Opens the visits of the contract as service calls. The record must be saved and the contract
    // fields in order, an earlier attempt in doubt is settled, every question is asked, and only
    // then are all the visits written at once, so no transaction waits for the operator.
    if (Status() != TipoStatus{Tstatus::Padrao}) {
        ui::aviso(QStringLiteral("Antes de abrir um chamado técnico, conclua as alterações na aba dados e clique em "
                                 "salvar!"),
                  TITULO_ATENCAO);
        return;
    }
    // Index 1 is Aberto in the list given to CBStatus.
    if (CBStatus->currentIndex() != 1) {
        ui::aviso(QStringLiteral("Para abrir um chamado,o status tem que ser \"Aberto\"!"), TITULO_ATENCAO);
        CBStatus->setFocus();
        return;
    }
    const int visitas = inteiroOuZero(EdtVisitas->text());
    if (visitas == 0) {
        ui::aviso(QStringLiteral("Digite um número maior que zero no campo visitas!"), TITULO_ATENCAO);
        EdtVisitas->setFocus();
        return;
    }
    const QDate inicio = textoData(EdtDataChegada->text());
    const QDate fim = textoData(EdtDataSaida->text());
    // An end equal to the start is accepted; only an earlier one is refused.
    if (!inicio.isValid() || !fim.isValid() || fim < inicio) {
        ui::aviso(QStringLiteral("Digite as datas do contrato (dd/mm/aaaa), a final depois da inicial."), TITULO_ATENCAO);
        EdtDataChegada->setFocus();
        return;
    }
    using S = TInclusaoCliente::Situacao;
    if (!chamados_.vazia()) {
        // An earlier click whose answer was lost: settled by its key first.
        switch (consultarEscrita(conexao(), chamados_, db::prazoDaConsulta(conexao()))) {
        // The visits of the earlier click are there, so this one ends by saying so instead of
        // opening them a second time.
        case db::SituacaoOperacao::Gravada:
            chamados_ = db::Operacao();
            pendencias().apagar(QStringLiteral("CHAMADOS"));
            chamadosAbertos(mensagemPendenteGravada(chamadosOQue_, QStringLiteral("foi gravada")));
            return;
        // Nothing of the earlier click was stored: its key and its pending entry go, and this
        // click continues as a first one.
        case db::SituacaoOperacao::NaoGravada:
            chamados_ = db::Operacao();
            pendencias().apagar(QStringLiteral("CHAMADOS"));
            break;
        // Still not known: opening calls now could double the earlier ones, so the key stays and
        // nothing else is done.
        case db::SituacaoOperacao::EmDuvida:
            ui::erro(mensagemEscritaEmDuvida(chamadosOQue_, QStringLiteral("foi gravada")));
            return;
        }
    }
    const int codigo = inteiroOuZero(EdtCodigo->text());
    const int tipo = inteiroOuZero(EdtcdtpCli->text());
    const int tecnico = inteiroOuZero(CBCodigoTec->text());
    const QDate hoje = ctx_.hoje();
    // Every question first; then the visits in one short transaction.
    std::vector<TVisitasDoCliente> pedidos;
    // The customer's visits, asked about when it has open calls; without
    // them the store opens none while another till's are there.
    auto pedir = [&](int cd, const QString& nome, int tipoDele) {
        const bool abertos = possuiChamadosAbertos(conexao(), cd);
        if (abertos && !ui::pergunta(QStringLiteral("Já existe chamados abertos para o cliente ") + nome +
                                         QStringLiteral("! \r\n") + QStringLiteral("Deseja cadastrar mesmo assim?"),
                                     TITULO_ATENCAO))
            return;
        // The dates depend on the customer's own type; the number of visits, the period and the
        // technician are those on screen. The last value is true only when no open call was found.
        pedidos.push_back({cd, nome, tecnico, datasDasVisitas(tipoDele, visitas, inicio, fim, hoje), !abertos});
    };
    try {
        pedir(codigo, EdtNome->text(), tipo);
        const auto outros = outrosClientesDoTipo(conexao(), tipo, codigo);
        if (!outros.empty() &&
            ui::pergunta(QStringLiteral("Atenção! Existem ") + QString::number(outros.size()) +
                         QStringLiteral(" clientes do tipo ") + CbBtpCli->currentText() + QStringLiteral("!") +
                         QStringLiteral("\r\n") +
                         QStringLiteral("Deseja cadastrar esse mesmo contrato para todos esses clientes?"))) {
            // Each of the other customers passes through the same question about open calls and
            // may be left out alone, without stopping the rest.
            for (const TClienteDoTipo& o : outros) pedir(o.cdPessoa, o.nome, o.cdTipo);
        }
        // Every customer was declined, so there is nothing to open and nothing to tell.
        if (pedidos.empty()) return;
        // One key for these visits: a lost answer is settled by it.
        db::Operacao operacao;
        const TInclusaoCliente r = abrirChamadosUmaVez(conexao(), pedidos, operacao);
        const QString oQue = aberturaDosChamados(pedidos);
        if (r.situacao == S::NaoGravada) {
            ui::erro(mensagemEscritaNaoGravada(oQue, QStringLiteral("foi gravada"),
                                               QStringLiteral("Abra os chamados de novo."), MomentoDaEscrita::CommitSemResposta));
            return;
        }
        if (r.situacao == S::EmDuvida) {
            // The key outlives this click only when in doubt. It then goes to chamados_ for the
            // next click and to the pending entries for a later opening of the form.
            chamados_ = operacao;
            chamadosOQue_ = oQue;
            // One key covers all the visits, and the entry carries the customer of the first
            // request.
            pendencias().guardar({operacao, oQue, pedidos.front().nome, pedidos.front().cdPessoa});
            ui::erro(mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravada")));
            return;
        }
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("Erro ao abrir o(s) chamado(s) técnico(s). Motivo: ") + mensagemDe(e));
        try {
            BtnMdCancelarClick();
        } catch (const std::exception&) {
            // The server out of reach: the failure is told above.
        }
        return;
    }
    chamadosAbertos(QStringLiteral("Chamados abertos com sucesso!"));
}

void TFrmCdCliente::chamadosAbertos(const QString& mensagem) {
    // The common end of visits just stored and of those an earlier click turns out to have stored:
    // back to browsing, with the list read again.
    ui::mostrar({mensagem, QStringLiteral("Confirmação"), ui::Icone::Pergunta});
    bloquearCampos();
    TrataBotoesPadrao(Tstatus::Padrao);
    definirStatus({Tstatus::Padrao});
    consultarClientes();
}

// --- focus leaving ---------------------------------------------------------------------------------

bool TFrmCdCliente::sairDoCampo(QLineEdit* e) {
    // The one place that picks the rule of an edit, used when the focus leaves it and again by a
    // save with the focus still inside. True means accepted; a read-only edit, or one without a
    // rule, passes.
    if (!e || e->isReadOnly()) return true;
    if (e == EdtLimite || e == EdtDescVista || e == EdtDescPrazo || e == edtComissao) return validarValor(e);
    // The registrations are reduced to their digits and accepted; the remaining edits answer with
    // their own check.
    if (e == MskInscricao || e == MskInscricao2) e->setText(retornarSomenteNumeros(e->text()));
    else if (e == EdtDias) return EdtDiasExit(false);
    else if (e == EdtDia2) return EdtDiasExit(true);
    else if (e == EdtCep) return EdtCepExit();
    else if (e == EdtCdMatriz) return EdtCdMatrizExit();
    else if (e == EdtVisitas) e->setText(QString::number(inteiroOuZero(e->text())));
    return true;
}

bool TFrmCdCliente::eventFilter(QObject* alvo, QEvent* evento) {
    // The two calls mark the time the notes have the focus and must stay paired, or what the first
    // one changed would last after the notes are left.
    if (alvo == MmCliente && evento->type() == QEvent::FocusIn) NaoProcessaMsg();
    if (alvo == MmCliente && evento->type() == QEvent::FocusOut) ProcessaMsg();
    if (evento->type() == QEvent::FocusOut && !saindo_ && alvo != MmCliente) {
        auto* e = qobject_cast<QLineEdit*>(alvo);
        if (e && !e->isReadOnly()) {
            // Raised while the check runs, because its message box takes the focus and brings
            // another FocusOut. It comes down after a failure too, or no edit would be checked on
            // leaving any more.
            saindo_ = true;
            // A look-up that fails on leaving (the server out of reach) is
            // told, never thrown out of the focus event.
            try {
                // The answer is not needed here: a check that refuses has already told the
                // operator and put the focus back.
                sairDoCampo(e);
            } catch (const std::exception& falha) {
                saindo_ = false;
                ui::erro(mensagemDe(falha));
                return TFrmMdCadastro::eventFilter(alvo, evento);
            }
            saindo_ = false;
        }
    }
    // The event goes on to the base class whether or not a check ran, so leaving a field is not
    // swallowed here.
    return TFrmMdCadastro::eventFilter(alvo, evento);
}
