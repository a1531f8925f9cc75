// The recipient of the current document: the sale screen's operations that
// decide when it is asked for, open the identification and build the record.

#include "sale/screen/FrmPrincipal.h"
#include "sale/screen/FrmPrincipalInterno.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "customers/Destinatario.h"
#include "customers/FrmNotaCidada.h"
#include "core/TeclaEnter.h"
#include "fiscal/DestinatarioNFe.h"
#include "sale/nfe/FrmDestinatario.h"
#include "platform/ui/Mensagem.h"
#include "platform/money/TextoDecimal.h"

#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Decides whether a recipient may still be asked for, opens the matching form and turns the answer
// into dest, the recipient held for the current document. The visible tab picks the path: index 0,
// or no tab control, is the NFC-e identification, and another tab is the NF-e recipient form.
// isNFC has to agree with that choice before a recipient is built, because getDestinatario copies
// it into the context it hands on. While dest is set getDestinatario builds no other, so the old
// one must be released first.
bool naAbaDeVenda(const TPrincipal& p) { return !p.pgcNFC || p.pgcNFC->currentIndex() == 0; }

// The subtotal display as a number: "R$ 12,50" or a bare "12,50"; 0 when
// unreadable.
double subtotalDaTela(const QLineEdit* edit) {
    const QString texto = edit ? edit->text() : QString();
    const QString valor = texto.startsWith(QLatin1String("R$")) ? TPrincipal::retirarSimboloMoeda(texto) : texto;
    bool ok = false;
    const double v = textoParaFloat(valor, &ok);
    // Reading bad text as 0 makes jaExistenciaDestinatarioSelecionado treat the sale as having no
    // subtotal, so a recipient already present is then reported.
    return ok ? v : 0;
}

} // namespace

// Returns the new recipient without storing it: the caller owns it and must move it into dest.
// Null has two causes the caller cannot tell apart, a recipient already held or none built by
// montarDestinatario.
std::unique_ptr<TDestinatario2G> TPrincipal::getDestinatario(int codigoDestinatario, const QString& cpfCnpj,
                                                             const QString& destinatario,
                                                             const QString& codigoVendedor,
                                                             const QString& observacao) {
    if (dest) return nullptr;
    ContextoDestinatario ctx;
    ctx.nfc = isNFC;
    ctx.notaImportadaDoXml = notaImportadaDoXml;
    ctx.vEstado = vEstado;
    // The NF-e recipient's state and registration as the recipient form
    // shows them (without the form, the issuer's state and none). On a work
    // order's note the form shows the municipal registration instead.
    ctx.ufNFe = vEstado;
    if (FrmDestinatario) {
        ctx.ufNFe = FrmDestinatario->CbxEstado->text().trimmed();
        if (FrmDestinatario->tipoLancamento() != 6) ctx.ieNFe = FrmDestinatario->EdtIERG->text();
    }
    ctx.prevendaDigitada = edtPrevendaC && !edtPrevendaC->text().trimmed().isEmpty();
    ctx.codigoOperador = turno.codigoOperador;
    ctx.perfil = perfil.destinatario;
    DestinatarioMontado r = montarDestinatario(DModulo->Conexao, ctx, codigoDestinatario, cpfCnpj, destinatario,
                                               codigoVendedor, observacao);
    // Leaving here keeps the exemption box and isRevenda as they were when no recipient was built.
    if (!r.dest) return nullptr;
    if (r.isentoIcms && ckIsencaoICMS) ckIsencaoICMS->setChecked(true);
    if (ctx.nfc) isRevenda = false;
    // The move is required: r.dest is a member of a local, not a local itself, so it would
    // otherwise be copied, which unique_ptr forbids.
    return std::move(r.dest);
}

// Loads a registered person into the NF-e form and builds dest from it. A person already shown, an
// unknown code or an inactive supplier ends it with false before any field is filled.
bool TPrincipal::getDadosPessoaNFE(int codigoPessoa, int codigoVendedor) {
    if (!FrmDestinatario) FrmDestinatario = new TFrmDestinatario(this);
    TFrmDestinatario* f = FrmDestinatario;
    // 1. A person is already shown.
    if (!f->EdtCadastradoComo->text().trimmed().isEmpty()) return false;
    // 2. and 3.
    const std::optional<PessoaNFe> pessoa = lerPessoaNFe(DModulo->Conexao, codigoPessoa);
    if (!pessoa) {
        ui::aviso(QStringLiteral("O código da pessoa, referente a este lançamento, não foi encontrado no cadastro!"),
                  QStringLiteral("Atenção"));
        return false;
    }
    // 4.
    if (pessoa->ativo == QLatin1String("N") && f->natureza() == 2) {
        ui::aviso(QStringLiteral("Este fonecedor não está ativo"), QStringLiteral("Atenção"));
        return false;
    }
    // 5.
    int vendedor = codigoVendedor;
    // getDestinatario receives the value vendedor holds after this call, not the codigoVendedor
    // parameter.
    const bool lido = f->atribuiCamposEdits(*pessoa, vendedor);
    // 6. A recipient is built only from a form filled whole.
    if (lido && !dest)
        dest = getDestinatario(codigoPessoa, f->EdtCnpjCpf->text().trimmed(), f->edtRazaoSocial->text().trimmed(),
                               QString::number(vendedor), QString());
    // 7.
    if (!notaImportadaDoXml) preencherEspelhoNFDestinatario();
    // Tells whether the form was filled, not whether dest was built: getDestinatario may have
    // returned null.
    return lido;
}

// True means only that the given customer was found and its identification was tried. The NF-e
// path and code -1 return false however their form ends, so false is not proof that nothing was
// chosen.
bool TPrincipal::subirTelaDestinatario(int codigoCliente, int codigoVendedor, Currency taxaEntrega) {
    // With lines on screen the identification still opens and would change
    // the customer of a sale whose store is in doubt.
    if (recusarComLancamentoEmDuvida()) return false;
    // Both refusals come before isNFC or a form is touched, so a refused call leaves the
    // document's kind unchanged.
    if (jaExistenciaDestinatarioSelecionado()) return false;

    if (!naAbaDeVenda(*this)) {
        isNFC = false;
        abrirFormularioDestinatario();
        return false;
    }

    isNFC = true;
    if (!FrmNotaCidada) FrmNotaCidada = new TFrmNotaCidada(this);
    // While the pre-sale search shows, the identification cannot be cancelled.
    FrmNotaCidada->BtnCancelar->setEnabled(!consultaPrevendaAberta());
    if (taxaEntrega > Currency())
        ui::mostrar({QStringLiteral("Esse pedido possui taxa de entrega."), QStringLiteral("Aviso"),
                     ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});

    // Code -1 stands for no known customer: the identification opens without the fields filled
    // further down.
    if (codigoCliente == -1) {
        try {
            FrmNotaCidada->exec();
        } catch (...) {
            principal_interno::avisarFalhaNaTela(QStringLiteral("A identificação do cliente não pôde ser aberta."));
            liberarFrmNotaCidada();
        }
        return false;
    }

    QString nome, cpfCnpj, endereco;
    // False covers two cases: no usable record, with the three texts empty, and a customer from
    // another state, with the texts filled. The form is filled either way and the result is tested
    // only afterwards.
    const bool encontrado = buscarDadosClienteNFCe(codigoCliente, nome, cpfCnpj, endereco);
    TFrmNotaCidada* f = FrmNotaCidada;
    f->EdtCpfCnpj->setText(cpfCnpj);
    f->EdtNome->setText(nome);
    f->EdtNome->setReadOnly(true);
    f->edtCodCliente->setText(QString::number(codigoCliente));
    f->inserirVendedorCombo(codigoVendedor);
    f->Label1->setText(QStringLiteral("CPF / CNPJ"));
    f->Label2->setText(QStringLiteral("Cliente"));
    if (perfil.destinatario.vendedorLivreNoCliente) {
        f->cbbVendedor->setEnabled(true);
        QPalette p = f->cbbVendedor->palette();
        p.setColor(QPalette::Base, QColor(Qt::white));
        f->cbbVendedor->setPalette(p);
    }
    if (encontrado) {
        try {
            f->exec();
        } catch (...) {
            principal_interno::avisarFalhaNaTela(QStringLiteral("A identificação do cliente não pôde ser aberta."));
            liberarFrmNotaCidada();
        }
        return true;
    }
    // The form already carries the refused customer's data, so it is dropped along with the
    // pre-sale number instead of being kept for the next call.
    if (edtPrevendaC) edtPrevendaC->clear();
    liberarFrmNotaCidada();
    return false;
}

// Prepares the NF-e form with the customer code, seller and freight, then opens it. The name and
// the document number are not used; only the code reaches the form.
bool TPrincipal::selecionarDestinatario(int codigoDestinatario, const QString& nome, const QString& CPF_CNPJ,
                                        int codigoVendedor, Currency taxaEntrega) {
    Q_UNUSED(nome);
    Q_UNUSED(CPF_CNPJ);
    if (!naAbaDeVenda(*this)) isNFC = false;
    try {
        if (!FrmDestinatario) FrmDestinatario = new TFrmDestinatario(this);
        TFrmDestinatario* f = FrmDestinatario;
        if (isNFC && codigoDestinatario > 0) f->EdtCdDestinatario->setText(QString::number(codigoDestinatario));
        // Runs before the seller and freight are set, so that its own setup cannot overwrite them.
        f->configurarTela();
        if (codigoVendedor > 0) f->atribuirVendedorNaCombo(codigoVendedor);
        if (taxaEntrega > Currency()) {
            f->EdtVlFrete->setText(decimal::formatarMoeda(taxaEntrega));
            f->definirIndiceFrete(1);
        }
    } catch (const std::exception& e) {
        // A form that failed halfway through its setup is not kept for the next opening.
        liberarFrmDestinatario();
        ProcessaMsg();
        ui::erro(mensagemDe(e));
        return false;
    }
    // False because configurarTela has already run; a second run would come after the seller and
    // freight were filled in.
    return abrirFormularioDestinatario(false);
}

// True only when the form closed normally, asked for no screen reset and left a recipient in dest.
bool TPrincipal::abrirFormularioDestinatario(bool configurar) {
    try {
        if (!FrmDestinatario) FrmDestinatario = new TFrmDestinatario(this);
        TFrmDestinatario* f = FrmDestinatario;
        if (configurar) f->configurarTela();
        // The form object may be reused, so a reset request from an earlier opening must not be
        // acted on again.
        f->telaAResetar = 0;
        f->exec();
        // Code run during exec() may free or replace the form. The pointers are compared before f
        // is used again, since f could be dangling.
        if (FrmDestinatario != f) return false;
        // The exit that drops the sale resets the screen once the form is
        // closed (the reset frees the form).
        if (const int tela = f->telaAResetar) {
            cancelarTela(tela, false, false);
            return false;
        }
        // Without a recipient the form goes: the next opening starts anew.
        if (!dest) {
            liberarFrmDestinatario();
            return false;
        }
        if (f->natureza() == 2) montarComboCST_CSOSN();
        return true;
    } catch (const std::exception& e) {
        liberarFrmDestinatario();
        ProcessaMsg();
        ui::erro(mensagemDe(e));
        return false;
    }
}

void TPrincipal::IniciarNFe1Click() {
    // A disabled label blocks the start; a screen without the label does not.
    if (lblIniciarNF && !lblIniciarNF->isEnabled()) return;
    selecionarDestinatario(0, QString(), QString(), 0, Currency());
}

// On the sale tab a recipient counts only while the subtotal reads 0: with "0,00" the operator is
// warned and the result is true, with "R$ 12,50" it is false and silent. On another tab a held
// recipient is enough, and no message is shown.
bool TPrincipal::jaExistenciaDestinatarioSelecionado() {
    bool existe = false;
    if (naAbaDeVenda(*this)) {
        if (dest && subtotalDaTela(edtSubTotalC) == 0) {
            ui::aviso(QStringLiteral("Já existe um cliente selecionado para NFC-e !\r\n"
                                     "Clique no botão cancelar para selecionar outro."));
            existe = true;
        }
    } else {
        existe = dest != nullptr;
    }
    if (existe && naAbaDeVenda(*this) && edtCodigoC && edtCodigoC->isEnabled()) edtCodigoC->setFocus();
    return existe;
}

// The leading :: reaches the free function; without it the method would call itself endlessly.
bool TPrincipal::ValidaCpfCnpj(const QString& texto) { return ::ValidaCpfCnpj(texto); }

bool TPrincipal::buscarDadosClienteNFCe(int codigoCliente, QString& nome, QString& cpfCnpj, QString& endereco) {
    nome.clear();
    cpfCnpj.clear();
    endereco.clear();
    const DadosClienteNFCe d = ::buscarDadosClienteNFCe(DModulo->Conexao, codigoCliente);
    if (!d.encontrado) {
        // The load that asked stops here: the operator is told why.
        SemEnterComoTab semEnter;
        ui::aviso(QStringLiteral("O cliente %1 não tem o cadastro que a NFC-e pede (cliente com CPF ou CNPJ) e "
                                 "não pode ser identificado. Complete o cadastro do cliente.")
                      .arg(codigoCliente),
                  QStringLiteral("Atenção"));
        return false;
    }
    nome = d.nome;
    cpfCnpj = d.cgc;
    endereco = d.endereco;
    // Set before the state is checked, so a customer refused for being from another state still
    // changes the price table in use.
    precoDeVarejo = !d.atacado;
    return !TFrmNotaCidada::clienteDeOutroEstado(d.uf);
}

// Without the :: the name would resolve to this one-parameter method and the call would not
// compile.
int TPrincipal::retornarVendedorDoCliente(int codigoCliente) {
    return ::retornarVendedorDoCliente(DModulo->Conexao, codigoCliente);
}

QString TPrincipal::retornarTipoCliente(int codigoCliente) {
    return ::retornarTipoCliente(DModulo->Conexao, codigoCliente);
}
