/*
 * Rebuilds a note on the sale screen from one of two sources: the text file saved on this computer
 * or an authorised XML. Both paths first make sure the screen is free and read the source, then
 * fill the recipient and header, and last hand the lines one by one to adicionarItemRestaurado,
 * which looks each product up and adds it. The recipient form is shared through the global
 * FrmDestinatario, and the imported XML text is kept in the global xmlNota. Once the screen has
 * begun to change, a failure goes through desfazerRestauracao before the operator is told.
 */
#include "sale/screen/RestauracaoNota.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/NumeroXml.h"
#include "core/TeclaEnter.h"
#include "customers/FrmNotaCidada.h"
#include "fiscal/ReenvioNFCe.h"
#include "fiscal/RegrasDestinatarioNFe.h"
#include "fiscal/XmlDistribuicao.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/nfe/FrmDestinatario.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/items/ConsultaProduto.h"
#include "fiscal/item/ContextoItem.h"
#include "fiscal/item/RegrasItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// Handed whole to selecionarProduto as its list of types, so the lines of both restores are looked
// up under the same list.
const QString TIPOS_ITEM = QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,99");

// The installed chooser lives in a static built at first use. It is returned by reference so that
// definirEscolhaArquivoXml can replace it in place; an empty function means the real dialog.
EscolhaArquivoXml& escolhaAtual() {
    static EscolhaArquivoXml escolha;
    return escolha;
}

// Blanks around the number are accepted, so " 12 " gives 12. An empty text, "12a" or a value
// beyond the range of int throws with the field's name, which is why callers test for an empty
// text first.
int inteiroObrigatorio(const QString& texto, const QString& campo) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) throw Excecao(QStringLiteral("'") + texto + QStringLiteral("' não é um número inteiro válido (") + campo +
                           QStringLiteral(")."));
    return n;
}

// Leaves the NF-e tab as a new one and turns to it.
void abrirAbaNFe(TPrincipal& p) {
    p.pgcNFC->setCurrentWidget(p.tsNFE);
    p.cancelarTela(2, false, false);
    // The texts and isNFC are written after cancelarTela, so they hold whatever the reset left in
    // them.
    p.lblIniciarNF->setText(QStringLiteral("[F5] Destinatário"));
    p.lblIniciarNF->setToolTip(QStringLiteral("Consultar o destinatário da NF-e..."));
    p.isNFC = false;
}

// The form is created at first use, with the sale screen as its parent, and later calls return the
// same one with whatever it already holds.
TFrmDestinatario& formularioDestinatario(TPrincipal& p) {
    if (!FrmDestinatario) FrmDestinatario = new TFrmDestinatario(&p);
    return *FrmDestinatario;
}

// A line of a restored note: the product looked up (a product not found was
// told by the look-up and its line is skipped), then added.
bool adicionarItemRestaurado(TPrincipal& p, const QString& codigo, const QString& descricao, const QString& unidade,
                             const QString& quantidade, const QString& preco, const QString& cst, const QString& NCM,
                             const QString& CFOP) {
    // The look-up has to run before the row is read, since it is what leaves the product in
    // ADOSPQryProduto. An empty result and a missing row are both taken as "not found", and the
    // caller goes on with the next line.
    if (p.selecionarProduto(codigo, TIPOS_ITEM, 3, QStringLiteral("S")).isEmpty() || !p.ADOSPQryProduto().produto())
        return false;
    // The item construction reads the row in use (a copy: a kit's components
    // move the look-up's row).
    const TLinhaProduto produto = *p.ADOSPQryProduto().produto();
    TContextoItem& ctx = p.contextoItem();
    // The context borrows a pointer to the local copy, so it must be cleared on every way out, the
    // exception included; otherwise it would point at a product that no longer exists.
    ctx.produto = &produto;
    bool ok = false;
    try {
        // Description, unit, quantity, price and tax codes are the note's own, not those of the
        // product row just found.
        ok = p.setDadosItem(codigo, descricao, unidade, quantidade, preco, cst, NCM, CFOP, QString(),
                            QStringLiteral("0,00"), false, QString(), true, Currency(), QString());
    } catch (...) {
        ctx.produto = nullptr;
        // Passed on so that the restore in progress stops and undoes the whole note, not just this
        // line.
        throw;
    }
    ctx.produto = nullptr;
    return ok;
}

// A failed restore leaves nothing of the note behind.
void desfazerRestauracao(TPrincipal& p, bool abaNFe) {
    // The callers are already handling a failure and still have to tell it, so one raised by the
    // reset must not leave this function and take its place.
    try {
        liberarFrmDestinatario();
        // The tab reset is the one the note was going to, 2 for the NF-e as in abrirAbaNFe and 1
        // otherwise, but the operator ends on the NFC-e tab in both cases.
        p.cancelarTela(abaNFe ? 2 : 1, false, false);
        p.notaImportadaDoXml = false;
        p.pgcNFC->setCurrentWidget(p.tsNFC);
    } catch (const std::exception&) {
        // The reset tells its own failures; nothing more to undo here.
    }
    // Outside the try, so the flag is cleared even when the reset throws.
    p.notaRestaurada = false;
}

}  // namespace

EscolhaArquivoXml definirEscolhaArquivoXml(EscolhaArquivoXml escolha) {
    // Copied before it is overwritten, so that the caller can install the earlier chooser again
    // afterwards.
    EscolhaArquivoXml anterior = escolhaAtual();
    escolhaAtual() = std::move(escolha);
    return anterior;
}

QString escolherArquivoXml(QWidget* pai) {
    if (escolhaAtual()) return escolhaAtual()(pai);
    // The state is read before it is switched off and put back only if it was on, so a caller that
    // had it off finds it still off after the dialog.
    const bool enter = processaMsgAtivo();
    NaoProcessaMsg();
    const QString arquivo =
        QFileDialog::getOpenFileName(pai, QStringLiteral("Abrir"), QString(), QStringLiteral("xml (*.xml)"));
    if (enter) ProcessaMsg();
    return arquivo;
}

bool telaLivreParaRestaurar(TPrincipal& p, const QString& avisoDestinatario) {
    // Only the first obstacle is told, the recipient before the items. Nothing on the screen
    // changes here, so the check can be repeated, as it is when the restore starts from the menu.
    if (p.dest) {
        ui::aviso(avisoDestinatario);
        return false;
    }
    if (!p.listaDeItensEstaVazia()) {
        ui::aviso(QStringLiteral("Finalize ou cancele a venda em andamento antes de restaurar uma nota."));
        return false;
    }
    return true;
}

// --- temp_NF.txt -------------------------------------------------------------------------

bool restaurarNotaSalva(TPrincipal& p, QWidget* menu) {
    const QString caminho = TPrincipal::caminhoNFeLocal();
    if (!QFile::exists(caminho)) {
        ui::aviso(QStringLiteral("Arquivo temp_NF.txt, não foi encontrado!"));
        return false;
    }
    if (!telaLivreParaRestaurar(p, QStringLiteral("Existe um destinatário selecionado!"))) return false;

    // The whole file is read and its codes converted before any field is touched. A failure in
    // this first try therefore needs no undo, unlike one in the second.
    TNFeLocal nota;
    int codigoDestinatario = 0;
    int codigoVendedor = 0;
    try {
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw Excecao(QStringLiteral("Não foi possível ler o arquivo temp_NF.txt: ") + arquivo.errorString());
        QStringList linhas;
        // Splitting on the line feed and then dropping one carriage return accepts both kinds of
        // line ending. Empty lines are kept: "a\r\nb\r\n" gives "a", "b" and a last empty line.
        for (QString l : fromWindows1252(arquivo.readAll()).split(QLatin1Char('\n'))) {
            if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
            linhas << l;
        }
        nota = lerNFeLocal(linhas);
        if (!nota.codigoDestinatario.isEmpty())
            codigoDestinatario = inteiroObrigatorio(nota.codigoDestinatario, QStringLiteral("destinatário"));
        // The writer leaves the seller empty when the note has none.
        if (!nota.codigoVendedor.isEmpty())
            codigoVendedor = inteiroObrigatorio(nota.codigoVendedor, QStringLiteral("vendedor"));
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("Não foi possível restaurar a NF-e salva. Motivo: ") + mensagemDe(e));
        return false;
    }

    try {
        abrirAbaNFe(p);
        TFrmDestinatario& f = formularioDestinatario(p);
        // The operation data of the saved note cannot be changed (set again
        // once the form's own routines have run).
        const auto travar = [&f] {
            for (QWidget* w : std::initializer_list<QWidget*>{f.EdtCdDestinatario, f.btnSairC, f.RgTipo,
                                                              f.CbxNatureza, f.RGFrete, f.EdtVlFrete})
                w->setEnabled(false);
        };
        travar();

        const TOpcoesDestinatarioNFe& o = nota.opcoes;
        // A negative type means none was chosen: the form keeps the selection it has.
        if (o.tipoLancamento >= 0) f.escolherTipoLancamento(o.tipoLancamento, false);
        f.CbxNatureza->setCurrentIndex(o.natureza);
        f.cbxIndPresenca->setCurrentIndex(o.indicadorPresenca);
        f.definirIndiceFrete(o.tipoFrete);
        f.EdtVlFrete->setText(o.valorFrete);
        // This button is not among the controls travar disables, so it stays usable for these two
        // choices of the combo.
        if (o.natureza == 1 || o.natureza == 2) f.BtnReferenciamento->setEnabled(true);

        if (!nota.codigoDestinatario.isEmpty()) {
            f.EdtCdDestinatario->setText(nota.codigoDestinatario);
            // Setting the text from code does not raise the field's exit event, so its handler is
            // called by hand before the person's data is loaded.
            f.eventoExitCodigoDestinatario();
            p.getDadosPessoaNFE(codigoDestinatario, codigoVendedor);
            if (!nota.codigoTransportadora.isEmpty()) {
                // The text has to match the combo's entries, written as name, bar and code: "ALFA"
                // with code 7 becomes "ALFA | 7". In a combo that cannot be edited, a text not
                // found gives index -1, which leaves nothing selected.
                const QString texto = nota.nomeTransportadora() + QStringLiteral(" | ") + nota.codigoTransportadora;
                if (f.CbxTransp->isEditable()) f.CbxTransp->setEditText(texto);
                else f.CbxTransp->setCurrentIndex(f.CbxTransp->findText(texto));
                f.setarItenIndexComboTransportadora();
                f.preencheDadosTransportadora();
            }
        }

        travar();

        TRegrasItem regras(p.contextoItem());
        for (const TItemNFeLocal& i : nota.itens) {
            // These two codes are not among the values given to adicionarItemRestaurado. They
            // reach the screen only through its fields, so they are set before the line is added.
            if (p.EdtANVISA->isVisible()) p.EdtANVISA->setText(i.codigoANVISA);
            if (p.EdtCodigoNoDestinatario->isVisible()) p.EdtCodigoNoDestinatario->setText(i.codigoProdutoNoDestinatario);
            // The result is ignored on purpose: a product not found drops its own line and the
            // rest of the note goes on.
            adicionarItemRestaurado(p, i.codigo, i.descricao, i.unidade, regras.retornarQuantidadeFormatada(i.quantidade),
                                    i.precoUnitario, i.CST_ICMS, i.NCM, i.CFOP);
        }
    } catch (const std::exception& e) {
        desfazerRestauracao(p, true);
        ui::erro(QStringLiteral("Não foi possível restaurar a NF-e salva. Motivo: ") + mensagemDe(e));
        return false;
    }

    if (menu) menu->hide();
    p.abrirFormularioDestinatario(false);
    return true;
}

// --- the distribution XML ----------------------------------------------------------------

namespace {

// The statement must name its parameter :valor. Only the first row counts, and no row gives an
// empty text, which callers read as "not found".
QString primeiroCodigo(db::Conexao& c, const QString& sql, const QVariant& valor, const QString& campo) {
    db::Query q(c);
    q.setSQL(sql);
    q.param(QStringLiteral("valor"), valor);
    q.open();
    return q.eof() ? QString() : q.campo(campo).asString().trimmed();
}

// The product code of an item: for a hospital (tipoAtividade "H") on an
// NF-e, our code, ANVISA code or the customer's code for it.
QString codigoDoItem(TPrincipal& p, const TItemXmlDistribuicao& i, bool nfce) {
    // Outside that case the note's code is taken as ours without a query. Otherwise three searches
    // run in turn and the first hit wins; when all fail the result is empty and
    // adicionarItemRestaurado receives an empty code.
    if (p.tipoAtividade != QLatin1String("H") || nfce) return i.cProd.trimmed();
    db::Conexao& c = DModulo->Conexao;
    bool numerico = false;
    const qlonglong n = i.cProd.toLongLong(&numerico);
    // The column is compared with a number, so a code that is not numeric or has more than 10
    // characters is searched as 0: "00123" looks for 123, while "ABC" and a 13-digit code look for
    // 0.
    QString codigo = primeiroCodigo(c, QStringLiteral("Select cdProduto From Produto {NOLOCK} where cdProduto = :valor"),
                                    i.cProd.size() > 10 || !numerico ? QVariant(0) : QVariant(n),
                                    QStringLiteral("cdProduto"));
    if (!codigo.isEmpty()) return codigo;
    // Written before the search and left there whatever it finds, so an item that falls through to
    // the last search has its code in both fields.
    p.EdtANVISA->setText(i.cProd);
    codigo = primeiroCodigo(c, QStringLiteral("Select cdProduto From Produto {NOLOCK} where cdAnvisa = :valor"), i.cProd,
                            QStringLiteral("cdProduto"));
    if (!codigo.isEmpty()) return codigo;
    p.EdtCodigoNoDestinatario->setText(i.cProd);
    return primeiroCodigo(c, QStringLiteral("Select cdProduto From Produto {NOLOCK} where cdTremvoka = :valor"),
                          i.cProd, QStringLiteral("cdProduto"));
}

// The name as a note writes it: without accents, upper case, single blanks.
QString nomeComparavel(const QString& nome) { return RetiraAcento(nome).toUpper().simplified(); }

// The person of the note's CNPJ or CPF (empty when none). Two people may be
// kept with the same digits (one with punctuation): the note's name then
// tells which; with no single person of that name nobody is taken, and the
// operator is told the codes that share the document.
QString destinatarioDoDocumento(const TXmlDistribuicao& n) {
    // The CNPJ wins when the note has both. Only digits are kept, "111.222.333-44" becoming
    // "11122233344", and a document without digits ends the search before the query.
    const bool juridica = !n.destCNPJ.isEmpty();
    QString documento = juridica ? n.destCNPJ : n.destCPF;
    documento.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (documento.isEmpty()) return {};
    db::Query q(DModulo->Conexao);
    // Both statements return the same three columns, so one loop serves them. A company can match
    // by either of its two names; for a natural person both columns carry the same one.
    q.setSQL(juridica ? QStringLiteral("Select J.cdPessoa, P.nmPessoa, J.nmRazao as nmNota From P_Juridica J {NOLOCK} "
                                       "Inner Join Pessoa P {NOLOCK} ON J.cdPessoa = P.cdPessoa Where ") +
                            digitosDaColuna(QStringLiteral("J.CGC")) + QStringLiteral(" = :valor Order By J.cdPessoa")
                      : QStringLiteral("Select F.cdPessoa, P.nmPessoa, P.nmPessoa as nmNota From P_Fisica F {NOLOCK} "
                                       "Inner Join Pessoa P {NOLOCK} ON F.cdPessoa = P.cdPessoa Where ") +
                            digitosDaColuna(QStringLiteral("F.dsCPF")) + QStringLiteral(" = :valor Order By F.cdPessoa"));
    q.param(QStringLiteral("valor"), documento);
    q.open();
    QStringList codigos;
    QStringList doNome;
    const QString nomeDaNota = nomeComparavel(n.destNome);
    for (; !q.eof(); q.next()) {
        const QString codigo = q.campo(QStringLiteral("cdPessoa")).asString().trimmed();
        codigos << codigo;
        const QString nome = nomeComparavel(q.campo(QStringLiteral("nmPessoa")).asString());
        const QString naNota = nomeComparavel(q.campo(QStringLiteral("nmNota")).asString());
        // The registered name is cut to 60 characters before comparing, and the note's is not: a
        // registered name of 72 characters matches when its first 60 equal the note's. A note
        // without a name matches nobody.
        if (!nomeDaNota.isEmpty() && (nome.left(60) == nomeDaNota || naNota.left(60) == nomeDaNota)) doNome << codigo;
    }
    // A single match is taken without looking at its name, and value(0) gives an empty text when
    // there was none. Names decide only between two or more people.
    if (codigos.size() <= 1) return codigos.value(0);
    if (doNome.size() == 1) return doNome.first();
    ui::aviso(QStringLiteral("Mais de uma pessoa no cadastro tem o documento %1 do destinatário da nota (códigos %2) e "
                             "não há uma só com o nome \"%3\". O destinatário não foi preenchido: corrija o cadastro e "
                             "restaure a nota de novo.")
                  .arg(regras_destinatario::formatarCnpjCpf(documento), codigos.join(QStringLiteral(", ")), n.destNome),
              QStringLiteral("Atenção"));
    return {};
}

QDate dataXml(const QString& texto) {
    // Only the date part is used: "2024-03-15T10:20:30-03:00" is cut to "2024-03-15" before the
    // conversion. A text that does not convert gives an invalid date, which the caller has to
    // test.
    return QDate::fromString(converterDataXml(texto.left(10)), QStringLiteral("dd/MM/yyyy"));
}

void recipienteNFCe(TPrincipal& p, const TXmlDistribuicao& n) {
    // The throws in this try are only a way to the fallback: whatever fails, the sale goes to
    // person 1 as final consumer and the import continues. The code is set back to 1 there because
    // separarCodigoNome may have changed it already, and PegaVencimento must get the code really
    // used.
    int codigo = 1;
    try {
        if (!n.temDestinatario) throw Excecao(QStringLiteral("A nota não tem destinatário."));
        QString nome;
        separarCodigoNome(n.destNome, codigo, nome);
        const int vendedor = TFrmNotaCidada::getCodigoVendedor(QString::number(codigo));
        p.dest = p.getDestinatario(codigo, QString(), nome, QString::number(vendedor), QString());
        if (!p.dest) throw Excecao(QStringLiteral("Destinatário não encontrado."));
    } catch (const std::exception&) {
        codigo = 1;
        p.dest = p.getDestinatario(1, QString(), QStringLiteral("VENDA A CONSUMIDOR FINAL"), QStringLiteral("1"),
                                   QString());
    }
    p.PegaVencimento(codigo);
}

// Fills the NF-e header in the order form, dates, recipient, totals, and ends by showing the
// recipient form. It may throw half-way; importarXmlDistribuicao then undoes what was filled.
void cabecalhoNFe(TPrincipal& p, const TXmlDistribuicao& n) {
    p.pgcNFC->setCurrentWidget(p.tsNFE);
    p.notaImportadaDoXml = true;
    TFrmDestinatario& f = formularioDestinatario(p);
    f.escolherTipoLancamento(2, false);
    f.CbxNatureza->setCurrentIndex(naturezaXmlDistribuicao(n.tpNF, n.finNFe, n.natOp));
    bool ok = false;
    int indPres = n.indPres.toInt(&ok);
    // A missing or non-numeric code counts as 1. One beyond the combo's entries, such as 9 in a
    // combo of 6, selects nothing there while p.indPres still receives 9.
    if (!ok) indPres = 1;
    // The combo's change handler follows the selection; the note's code stays.
    f.cbxIndPresenca->setCurrentIndex(indPres >= 0 && indPres < f.cbxIndPresenca->count() ? indPres : -1);
    p.indPres = indPres;

    // Notes of the older layout carry dEmi and dSaiEnt.
    const bool antigo = n.dhEmi.isEmpty();
    const QDate emissao = dataXml(antigo ? n.dEmi : n.dhEmi);
    if (!emissao.isValid()) throw Excecao(QStringLiteral("A nota não tem data de emissão."));
    const QString saidaTexto = antigo ? n.dSaiEnt : n.dhSaiEnt;
    // The leaving date is optional: when it is absent, or present but unreadable, the issue date
    // stands in for it. Only the issue date can stop the import.
    const QDate saida = saidaTexto.isEmpty() ? emissao : dataXml(saidaTexto);
    f.DtLancto->setDate(emissao);
    f.DtSaida->setDate(saida.isValid() ? saida : emissao);

    // The recipient by its CNPJ or CPF, compared by the digits (another
    // program may keep the document with its punctuation); one with neither
    // stays as it is.
    const QString codigo = destinatarioDoDocumento(n);
    if (!codigo.isEmpty()) {
        f.EdtCdDestinatario->setText(codigo);
        // The seller goes as 0, the same value the saved note passes when it names none.
        p.getDadosPessoaNFE(codigo.toInt(), 0);
    }
    // Locked whether or not a person was found; for a shared document the notice asks for the
    // register to be corrected and the note restored again.
    f.EdtCdDestinatario->setEnabled(false);
    f.btnSairC->setEnabled(false);
    f.RgTipo->setEnabled(false);
    f.BtnReferenciamento->setEnabled(true);
    p.lblIniciarNF->setText(QStringLiteral("[F5] Destinatário"));
    p.lblIniciarNF->setToolTip(QStringLiteral("Consultar o destinatário da NF-e..."));

    p.EdtBaseCalculoICMS->setText(n.vBC);
    p.EdtValorIcms->setText(n.vICMS);
    p.EdtBaseCalcIcmsSub->setText(n.vBCST);
    // The note brings the discount as a value but this field takes a percentage, worked out
    // against the products' total: 10.00 on 200.00 is 5%.
    p.EdtDesconto->setText(percentualDescontoXml(n.vDesc, n.vProd));
    p.EdtIcmsSub->setText(n.vST);
    p.EdtSubTotal->setText(n.vProd);
    p.EdtVlFrete->setText(n.vFrete);
    // Freight is shown on the screen and on the form, and both must carry the note's value.
    f.EdtVlFrete->setText(n.vFrete);
    p.EdtvlPIS->setText(n.vPIS);
    p.EdtvlCOFINS->setText(n.vCOFINS);
    p.EdtOutrasDesp->setText(n.vOutro);
    p.EdtTotalIpi->setText(n.vIPI);
    p.EdtTotal->setText(n.vNF);
    f.definirIndiceFrete(freteXmlDistribuicao(n.modFrete));
    f.habilitarOuNaoFinanceiro();
    p.abrirFormularioDestinatario(false);
}

}  // namespace

bool importarXmlDistribuicao(TPrincipal& p, const QString& arquivo, QWidget* menu) {
    if (!telaLivreParaRestaurar(p, QStringLiteral("Existe um destinatário selecionado!"))) return false;
    // Declared outside the try because the handlers need it to choose the tab to reset. It is
    // still false when the file cannot be opened or read, so such a failure resets the NF-e tab.
    bool nfce = false;
    try {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) throw Excecao(f.errorString());
        const TXmlDistribuicao n = lerXmlDistribuicao(f.readAll(), p.vTipoEmpresa == QLatin1String("S"));
        // Only this shop's own notes: another issuer's would be sold and
        // stored here with its key and protocol.
        conferirEmitenteDaLoja(n, p.CNPJ_Emitente);
        nfce = n.nfce();
        // Tested for an NF-e only, and before the first change to the screen, so leaving here
        // needs no undo.
        if (!nfce && notaDeHomologacao(n)) {
            ui::mostrar({QStringLiteral("Não é possivel restaurar uma nota fiscal eimitida em homologação."),
                         QStringLiteral("Aviso"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
            return false;
        }
        bool ok = false;
        const double numero = n.nNF.toDouble(&ok);
        if (!ok) throw Excecao(QStringLiteral("Número da nota inválido: ") + n.nNF);
        p.isNFC = nfce;
        // The number is padded with zeros to the width of its kind: 57 becomes "057" on an NFC-e
        // and "0000057" on an NF-e.
        p.numeroDaNota = formatarFloat(numero, nfce ? QStringLiteral("000") : QStringLiteral("0000000"));
        if (nfce) {
            p.pgcNFC->setCurrentWidget(p.tsNFC);
            p.indPres = 1;
            p.dataXmlRestaruado = converterDataXml(n.dhEmi.left(10));
            recipienteNFCe(p, n);
        } else {
            cabecalhoNFe(p, n);
        }

        bool algum = false;
        // The call stands on the left of the || so that it runs for each item. With algum first,
        // the evaluation would stop at the first success and later items would not be added.
        for (const TItemXmlDistribuicao& i : n.itens) {
            const QString codigo = codigoDoItem(p, i, nfce);
            algum = adicionarItemRestaurado(p, codigo, i.xProd, i.uCom, i.qCom, i.vUnCom, i.codigoIcms, i.NCM, i.CFOP) ||
                    algum;
        }
        if (nfce) {
            // The till counts as occupied only if at least one item was really added; with every
            // line skipped it stays free. The totals may not exist then, and the subtotal shows
            // zero.
            p.caixaLivre(!algum);
            p.edtSubTotalC->setText(QStringLiteral("R$ ") +
                                    decimal::formatarMoeda(p.totaisNF ? p.totaisNF->_vTotalProdutos : Currency()));
        }

        p.chaveAcessoNota = n.chNFe;
        p.protocoloNota = n.nProt;
        // Any status of a denied use (the issuer's, the recipient's): no
        // invoice nor instalments for the note.
        if (situacaoDoStatus(n.cStat.toInt()) == SIT_DENEGADO) {
            // The two boxes are disabled as well as cleared, so the operator cannot tick them
            // again for this note.
            p.notaDenegada = true;
            for (QCheckBox* c : {p.CkbDuplicata, p.CkbFatura}) {
                c->setChecked(false);
                c->setEnabled(false);
            }
        }
        // Kept as the last step of the try, so the global receives this text only once header,
        // items, key and protocol are in place.
        xmlNota = n.xml;
    } catch (const ErroNumeroXml& e) {
        // A quantity, a value or the note's number that is no number: the
        // field is named, nothing of the note stays.
        desfazerRestauracao(p, !nfce);
        // Cleared even when the failure came before the assignment above, so no earlier note's XML
        // outlives a failed import. Handlers are tried in order, so the two with a precise message
        // must stay ahead of the general one.
        xmlNota.clear();
        ui::erro(mensagemDe(e));
        return false;
    } catch (const XmlDistribuicaoRecusado& e) {
        // Another note's file, or a protocol that is not this note's
        // authorisation: the reader's message says which and with what values.
        desfazerRestauracao(p, !nfce);
        xmlNota.clear();
        ui::erro(QStringLiteral("Ocorreu um erro ao importar o XML. Motivo: ") + e.mensagem());
        return false;
    } catch (const std::exception&) {
        // Any other failure (a parser's text, a reset's) stays behind the
        // general message.
        desfazerRestauracao(p, !nfce);
        xmlNota.clear();
        ui::erro(QStringLiteral("Ocorreu um erro ao importar o XML. Verifique se este XML é de uma NF-e ou NFC-e, pois só "
                                "é possível recuperar estes tipos."));
        return false;
    }
    ui::informacao(QStringLiteral("Sucesso na importação do XML."));
    // Raised by this import only, not by restaurarNotaSalva, and after every step that could still
    // be undone.
    p.notaRestaurada = true;
    if (menu) menu->hide();
    return true;
}
