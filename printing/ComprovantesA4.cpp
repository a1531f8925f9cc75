/*
 * Builds three A4 documents (the order report, the payment receipt and the preview of a 48-column
 * text) and passes them to the report output. Each public action pairs a montar method, which
 * builds a rel::Documento without showing it, with a call on rel::saidaRelatorio(). The free
 * functions serve the order report by reading the customer and fitting page and bands to the
 * profile. Both database reports follow the same course: create the form, set the captions, open
 * the data, generate. Connection and clock come from replaceable callbacks that are called when a
 * document is built.
 */
#include "printing/ComprovantesA4.h"

#include "core/Configuracoes.h"
#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/NEGLoja.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "printing/ComprovanteVenda.h"
#include "printing/DocumentosRecibo.h"
#include "printing/RelPedidos.h"
#include "printing/RelRecibo.h"
#include "platform/money/TextoDecimal.h"

namespace {

QString v00(Currency c) { return decimal::formatarMoeda(c); }

// Blanks around the code are accepted. An empty code, letters or a number too large for int
// throws, so a bad customer code stops the report instead of being read as customer 0.
int inteiroDoCodigo(const QString& codigo) {
    bool ok = false;
    const int n = codigo.trimmed().toInt(&ok);
    if (!ok) throw Excecao(QStringLiteral("'") + codigo + QStringLiteral("' não é um número inteiro válido"));
    return n;
}

}  // namespace

// Cuts by character count alone, so a line break inside the text is one of the 48 characters and
// does not start a new piece. 100 characters give pieces of 48, 48 and 4 before the blank lines;
// an empty text gives the blank lines alone.
QStringList linhasComprovanteTEF(const QString& texto) {
    QStringList linhas;
    for (qsizetype i = 0; i < texto.size(); i += 48) linhas << texto.mid(i, 48);
    linhas << QString(48, QLatin1Char(' ')) << QString(48, QLatin1Char(' '));
    return linhas;
}

// A person who is not found yields the empty structure, not an error, and the order report then
// prints its labels without values.
TClienteRelPedido lerClienteRelPedido(db::Conexao& conexao, int cdPessoa) {
    TClienteRelPedido c;
    // This query only proves that the person exists; it is closed before the readers below use the
    // same connection.
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select P.cdPessoa From Pessoa P {NOLOCK} Where P.cdPessoa = :CD_PESSOA"));
    q.param(QStringLiteral("CD_PESSOA"), cdPessoa);
    q.open();
    if (q.eof()) return c;
    q.close();
    const TEnderecoImpresso e = lerEnderecoImpresso(conexao, cdPessoa);
    c.logradouro = e.logradouro;
    c.numero = e.numero;
    c.complemento = e.complemento;
    c.cep = e.cep;
    c.cidade = e.cidade;
    c.bairro = e.bairro;
    c.telefone = lerTelefoneImpresso(conexao, cdPessoa);
    // The reprint's A4 reads the same document by the same rule.
    const TDocumentoImpresso d = lerDocumentoImpresso(conexao, cdPessoa);
    c.documento = d.documento;
    c.registro = d.registro;
    return c;
}

// Both kinds of person come from one union, and just its first row is used. For a company the
// P_Juridica row gets Ordem 0 and the P_Fisica row 1; for an individual it is the reverse. A
// person with a single row gets that one whatever its kind. If the first row's nickname is empty,
// the second is not tried.
QString lerApelidoCliente(db::Conexao& conexao, int cdPessoa) {
    db::Query q(conexao);
    // A person with both rows (another program's): the row of its kind first,
    // the printed name's rule.
    const QString empresa = empresaPelaMarca(QStringLiteral("P"));
    q.setSQL(QStringLiteral("Select case when ") + empresa +
             QStringLiteral(" then 0 else 1 end as Ordem, J.nmContato as Apelido from P_Juridica J {NOLOCK} "
                            "Inner Join Pessoa P {NOLOCK} ON P.cdPessoa = J.cdPessoa Where J.cdPessoa = :cdPessoa1 "
                            "union Select case when ") +
             empresa +
             QStringLiteral(" then 1 else 0 end as Ordem, F.dsNaturalidade as Apelido from P_Fisica F {NOLOCK} "
                            "Inner Join Pessoa P {NOLOCK} ON P.cdPessoa = F.cdPessoa Where F.cdPessoa = :cdPessoa "
                            "ORDER BY Ordem"));
    q.param(QStringLiteral("cdPessoa1"), cdPessoa);
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("Apelido")).asString();
}

// The layout switches form one chain and the first that is on wins, so pedidoA4ObservacoesDeTroca
// overrules those after it. The number of items matters only when none of the chain's switches is
// on. The bar-code switch stands outside the chain and combines with any branch.
void aplicarPerfilRelPedido(TfrmRelPedidos& r, const PerfilInstalacao& perfil, int quantidadeItens,
                            const QString& somaQuantidades) {
    // A reference to the form's own band, so a height set through it takes effect in the report;
    // that has to happen before gerar.
    rel::Banda& totais = r.banda(QStringLiteral("RLBand3"));
    if (perfil.pedidoA4ObservacoesDeTroca) {
        r.definirAlturaPagina(297);
        totais.altura = 360;
        r.mostrar(QStringLiteral("RLMemoOBSBrexu"), true);
        r.mostrar(QStringLiteral("RLObsBrexu"), true);
        r.legenda(QStringLiteral("RLObsBrexu"), QStringLiteral("ATENÇÃO:"));
        r.legenda(QStringLiteral("RLMemoOBSBrexu"),
                  QStringLiteral("* FRESA, CHIP, TRANSPONDER, FERR ABERTURA NÃO POSSUEM GARANTIA.\n"
                                 "* Para troca apresentar o pedido de compra no prazo máximo de 8 dias.\n"
                                 "* Não trocamos CHIP, FRESA, TRANSPONDER e CARIMBO.\n"
                                 "* Não trocamos mercadoria em promoção."));
    } else if (perfil.pedidoA4QuantidadeEOperador) {
        r.definirAlturaPagina(297);
        // The two note controls are shown with whatever text the form holds; the branch above is
        // the one that sets it.
        for (const char* nome : {"RLQtdItens", "qrlOperador", "RLItens", "RLMemoOBSBrexu", "RLObsBrexu"})
            r.mostrar(QString::fromLatin1(nome), true);
        // `somaQuantidades` arrives as finished text and is used in this branch alone.
        r.legenda(QStringLiteral("RLQtdItens"), somaQuantidades);
        totais.altura = 360;
        for (const char* nome : {"RLLabel25", "QrlDescPorc", "QRLD", "QrlAcreDesc"})
            r.mostrar(QString::fromLatin1(nome), false);
    } else if (perfil.pedidoA4SemDescontoPercentual) {
        r.mostrar(QStringLiteral("RLLabel25"), false);
        r.mostrar(QStringLiteral("QrlDescPorc"), false);
        // The page height is not set in this branch, so the form's own value stays.
        totais.altura = 163;
    } else if (perfil.pedidoA4PerguntarMeiaFolha) {
        // Yes is the preset answer and gives the 140 page; any other answer gives the full 297.
        // The summary band keeps its height in both cases.
        const bool meia = ui::mostrar({QStringLiteral("Imprimir em meia folha?"), QStringLiteral("Confirmação"),
                                       ui::Icone::Pergunta, ui::Botoes::SimNao, ui::Resposta::Sim}) ==
                          ui::Resposta::Sim;
        r.definirAlturaPagina(meia ? 140 : 297);
    } else if (quantidadeItens > 4) {
        // Five items or more take the full sheet; four or fewer, including none, go to the half
        // sheet below.
        r.definirAlturaPagina(297);
        totais.altura = 163;
    } else {
        r.definirAlturaPagina(140);
    }
    if (perfil.pedidoA4SemCodigoDeBarras) {
        r.mostrar(QStringLiteral("RLLabel2"), false);
        r.mostrar(QStringLiteral("QRExpr1"), false);
    }
}

// --- the pieces ------------------------------------------------------------------------------

TComprovantesA4::TComprovantesA4(const TConfiguracoesPrincipal& principal, const PerfilInstalacao* perfil)
    : principal_(principal), perfil_(perfil) {
    // DModulo is looked up at each call and not when this object is built, so the object may be
    // created before the data module exists. A database report asked for without it throws.
    conexao = []() -> db::Conexao& {
        if (!DModulo) throw Excecao(QStringLiteral("Sem conexão com o banco de dados."));
        return DModulo->Conexao;
    };
    agora = [] { return QDateTime::currentDateTime(); };
}

// A single detail band is repeated over the data rows, one row for each piece that
// linhasComprovanteTEF returns.
rel::Documento TComprovantesA4::montarComprovanteTEF(const QString& texto) const {
    rel::Relatorio r;
    r.titulo = QStringLiteral("Comprovante");
    r.papelMm = {210, 297};
    r.dataImpressao = agora();
    rel::Banda& linha = r.adicionarBanda(rel::TipoBanda::Detalhe, 15, QStringLiteral("TitleBand1"));
    rel::Controle& c = linha.campo(QStringLiteral("qrmTEF"), {0, 0, 718, 15}, QStringLiteral("linha"));
    // A fixed-pitch font keeps the 48 columns aligned from line to line.
    c.fonte.familia = QStringLiteral("Courier New");
    c.fonte.pontos = 9;
    // The name must match the field the control above is bound to, or the lines would not reach
    // it.
    r.dados.campos = {QStringLiteral("linha")};
    for (const QString& l : linhasComprovanteTEF(texto)) r.dados.linhas << QVariantList{l};
    return r.gerar();
}

void TComprovantesA4::visualizarComprovanteTEF(const QString& texto) {
    rel::saidaRelatorio().visualizar(montarComprovanteTEF(texto));
}

// Fills the captions, settles the receipt number, then opens the documents and generates. The
// connection is asked for first, so a missing database stops the method before the form is
// created.
rel::Documento TComprovantesA4::montarReciboA4(const TDadosReciboA4& d) const {
    db::Conexao& c = conexao();
    // Without a profile the flag is false, the same as with reciboA4SemLogo off.
    TFrmRel_Recibo r(c, perfil_ && perfil_->reciboA4SemLogo, pastaLogo);
    r.QrMdRel.dataImpressao = agora();
    r.definirAlturaPagina(297);
    r.legenda(QStringLiteral("QRLabel13"), TNEGLoja::getConfiguracaoEndereco()->dsCidade());
    r.legenda(QStringLiteral("QRLblValor"), d.total);
    r.legenda(QStringLiteral("QRlblData"), d.dataEmissao);
    // Emptied so that text already in the form does not print.
    r.legenda(QStringLiteral("QRLBLObs"), QString());
    r.legenda(QStringLiteral("QrlForma"), d.formaPagamento);
    r.legenda(QStringLiteral("QREExtenso"), d.extenso);
    r.legenda(QStringLiteral("QRETexto"),
              QStringLiteral("Recebi(emos) de(a) ") + d.codigoCliente + QStringLiteral(" - ") + d.nomeCliente +
                  QStringLiteral(" , a importância líquida acima discriminada. Correspondente à Recebimento     ") +
                  QStringLiteral("de Título(s), para clareza firmo o presente.                                 "));
    r.controle(QStringLiteral("QrlRestante")).transparente = false;
    // No receipt number is made up: without one given, the number is that of
    // the receipt the documents are read from (the sale's own), if any.
    QString numero = d.numeroRecibo == QLatin1String("0") ? QString() : d.numeroRecibo.trimmed();
    bool ok = false;
    const int dado = numero.toInt(&ok);
    // A given "12" is passed on and printed as Nº 12 whatever comes back. A given "0" was emptied
    // above, so 0 is passed, and an answer of 57 prints Nº 57; an answer below 1 leaves the
    // caption empty. Text that is not a number gives way to the number found, and is printed as
    // given if there is none.
    const int n = reciboDosDocumentos(c, ok ? dado : 0, inteiroDoCodigo(d.codigoCliente), d.numeroLancamento,
                                      d.statusLancamento);
    if (!(ok && dado >= 1) && n >= 1) numero = QString::number(n);
    r.legenda(QStringLiteral("QRLblNr"), numero.isEmpty() ? QString() : QStringLiteral("Nº ") + numero);
    // The documents are opened with the number that came back, even where the caption shows the
    // one given.
    r.abrirDados(n, inteiroDoCodigo(d.codigoCliente), d.numeroLancamento, d.statusLancamento);
    return r.gerar();
}

// Goes to the preview, as the 48-column text does; the order report is the one sent to imprimir.
void TComprovantesA4::imprimirReciboA4(const TDadosReciboA4& dados) {
    rel::saidaRelatorio().visualizar(montarReciboA4(dados));
}

// On a false answer `documento` is left untouched. gerar comes last because captions, band heights
// and the choice of description must be in place by then.
bool TComprovantesA4::montarRelatorioPedido(const TDadosRelatorioPedido& d, rel::Documento& documento) const {
    db::Conexao& c = conexao();
    TfrmRelPedidos r(c);
    r.QrMdRel.dataImpressao = agora();
    r.vCasasPreco = principal_.vCasasPreco;
    r.vCasasQtd = principal_.vCasasQtd;
    // Default switches for when no profile was given. It is a named local so that the reference
    // below stays valid to the end of the method.
    const PerfilInstalacao semPerfil;
    const PerfilInstalacao& perfil = perfil_ ? *perfil_ : semPerfil;
    // Converted before the customer is looked up, so a code that is not a number throws before
    // those queries run.
    const int cdPessoa = inteiroDoCodigo(d.codigoCliente);

    aplicarPerfilRelPedido(r, perfil, d.quantidadeItens, d.somaQuantidades);

    const TClienteRelPedido cliente = lerClienteRelPedido(c, cdPessoa);
    r.legenda(QStringLiteral("QrlVendedor"), QStringLiteral("Vendedor: ") + d.codigoVendedor + QLatin1Char(' ') +
                                                 d.nomeVendedor);
    // The text is set for every profile, while aplicarPerfilRelPedido makes the control visible
    // only under pedidoA4QuantidadeEOperador.
    r.legenda(QStringLiteral("qrlOperador"), QStringLiteral("Operador: ") + d.nomeOperador);
    r.legenda(QStringLiteral("rLhORA"), d.hora.toString(QStringLiteral("hh:mm:ss")));
    r.legenda(QStringLiteral("QrlEndereco"),
              QStringLiteral("Endereço: ") + cliente.logradouro + QStringLiteral(", ") + cliente.numero);
    r.legenda(QStringLiteral("QrlComplemento"), QStringLiteral("Complemento: ") + cliente.complemento);
    r.legenda(QStringLiteral("QrlCep"), QStringLiteral("Cep...: ") + cliente.cep);
    r.legenda(QStringLiteral("QrlCidade"), QStringLiteral("Cidade..: ") + cliente.cidade);
    r.legenda(QStringLiteral("QrlBairro"), QStringLiteral("Bairro: ") + cliente.bairro);
    r.legenda(QStringLiteral("QrlTelefone"), QStringLiteral("Telefone: ") + cliente.telefone);
    r.legenda(QStringLiteral("QrlCPF"), QStringLiteral("CPF/CNPJ.: ") + cliente.documento);
    r.legenda(QStringLiteral("QrlRG"), QStringLiteral("RG/IE: ") + cliente.registro);
    // The nickname costs a query of its own, which runs only for installations that print it.
    if (perfil.pedidoA4ApelidoDoCliente) {
        r.legenda(QStringLiteral("QrlApelido"), QStringLiteral("Apelido: ") + lerApelidoCliente(c, cdPessoa));
        r.mostrar(QStringLiteral("QrlApelido"), true);
    }
    r.legenda(QStringLiteral("QrlnrOrcamento"), d.numeroDaNota);
    if (!d.placa.isEmpty()) r.legenda(QStringLiteral("QrlChave"), QStringLiteral("Equipamento/Placa: ") + d.placa);
    r.legenda(QStringLiteral("QrlCliente"), d.nomeCliente);
    r.legenda(QStringLiteral("QrlDinheiro"), v00(d.dinheiro));
    r.legenda(QStringLiteral("qrlCredito"), v00(d.credito));
    r.legenda(QStringLiteral("QrlChequeV"), v00(d.cheque));
    r.legenda(QStringLiteral("QrlCartao"), v00(d.cartao));
    r.legenda(QStringLiteral("qrlTransf"), v00(d.transferencia));
    r.legenda(QStringLiteral("QrlTroco"), v00(d.troco));
    r.legenda(QStringLiteral("RLMensagem"), principal_.vMensagemPromocional);
    if (!d.tipoCobranca.isEmpty()) r.legenda(QStringLiteral("qrlTipoCobranca"), QStringLiteral("Cobrança: ") + d.tipoCobranca);
    // Six instalments at most are filled in: index 0 goes to QrLblDocumento1, index 5 to
    // QrLblDocumento6, and a seventh is not printed. With fewer, the remaining captions are left
    // as they are.
    for (int i = 0; i < 6 && i < d.parcelas.size(); ++i) {
        const TParcelaRelatorioPedido& p = d.parcelas.at(i);
        r.legenda(QStringLiteral("QrLblDocumento%1").arg(i + 1), p.documento);
        r.legenda(QStringLiteral("QrLblVencto%1").arg(i + 1), p.vencimento);
        r.legenda(QStringLiteral("QrLblValor%1").arg(i + 1), v00(p.valor));
    }
    r.legenda(QStringLiteral("QrlObservacao"), d.observacao);
    r.QrMdRel.titulo = QStringLiteral("Pedido ") + d.numeroDaNota;

    // Has to come before the service check below, which looks at the first line of the data opened
    // here.
    if (!r.abrirDados(d.numeroDaNota, cdPessoa, d.statusLancamento, 1, TNEGLoja::getConfiguracaoOrdemImpressaoPreVenda())) {
        ui::mostrar({QStringLiteral("Não há dados para imprimir este pedido."), QStringLiteral("Aviso"),
                     ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
        return false;
    }
    // The service text of the pre-sale in place of the product's name.
    const bool servico =
        perfil.pedidoA4DescricaoDoServico ||
        (!perfil.pedidoA4SemDescricaoDoServico && variantesDoComprovanteVenda(perfil).descricaoDoServico);
    // pedidoA4DescricaoDoServico turns the service text on by itself, even with
    // pedidoA4SemDescricaoDoServico set; the latter only blocks the switch shared with the
    // 40-column receipt. The first line decides for the whole report: if it has no service text,
    // descricaoDoServico is not called.
    if (servico && r.temServicoNaPrimeiraLinha()) r.descricaoDoServico();
    documento = r.gerar();
    return true;
}

void TComprovantesA4::imprimirRelatorioPedido(const TDadosRelatorioPedido& dados) {
    rel::Documento d;
    // `d` is still empty when the build answers false, so it must not go on to the output.
    if (!montarRelatorioPedido(dados, d)) return;
    rel::saidaRelatorio().imprimir(d);
}
