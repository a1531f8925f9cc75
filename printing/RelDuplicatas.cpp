/*
 * Prints the bills of a launch's open instalments, one bill to a detail band, on Letter paper. The
 * constructor lays out the band and fills in the company, which is the same on each bill.
 * abrirDados then copies the instalments into memory as the report's data. The debtor, the address
 * and the amount in words are not in those data: the band's hook looks them up through
 * prepararDuplicata just before a bill is printed, so the connection is still needed while the
 * report is generated. mostrar runs these steps in the order they need.
 */
#include "printing/RelDuplicatas.h"

#include "core/Funcoes.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "printing/RelPedidos.h"
#include "platform/db/LinhaConfiguracao.h"

namespace {

// The 8 points belong with the 4.2 mm line height in montar; a larger size here needs taller boxes
// there.
rel::Fonte tahoma(bool negrito = false) {
    rel::Fonte f;
    f.familia = QStringLiteral("Tahoma");
    f.pontos = 8;
    f.negrito = negrito;
    return f;
}

// A rectangle given by its corners in millimetres from the band's corner.
QRectF mm(double x1, double y1, double x2, double y2) {
    // QRectF takes a width and a height, so the corners are subtracted: mm(2, 1, 119, 5.2) is a
    // box 117 mm wide and 4.2 mm high. The second corner must be the lower right one, or the size
    // turns negative.
    return {rel::mmParaPixels(x1), rel::mmParaPixels(y1), rel::mmParaPixels(x2 - x1), rel::mmParaPixels(y2 - y1)};
}

// The columns of the data and how each is kept.
const QStringList CAMPOS{QStringLiteral("dsLancamento"), QStringLiteral("cdPessoa"),     QStringLiteral("dsDocumento"),
                         QStringLiteral("vlValor"),      QStringLiteral("dtVencimento"), QStringLiteral("dsObservacao"),
                         QStringLiteral("total")};

}  // namespace

TFormRelDuplicatas::TFormRelDuplicatas(db::Conexao& conexao) : conexao_(conexao) {
    QuickRep1.titulo = QStringLiteral("Duplicatas");
    QuickRep1.papelMm = {215.9, 279.4};   // Letter, portrait
    QuickRep1.margemSuperiorMm = QuickRep1.margemInferiorMm = 5;
    QuickRep1.margemEsquerdaMm = QuickRep1.margemDireitaMm = 10;
    // The layout has to exist before the company is read, because the labels below are looked up
    // by the names montar gives them. Without a configuration row they keep the empty text they
    // were created with.
    montar();

    // ADOQryConfig: the company, read once.
    db::Query q(conexao_);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("nmEmpresa, dsEndereco, dsBairro, dsCEP, dsCidade, dsUF, dsTelefone")));
    q.open();
    if (!q.eof()) {
        auto t = [&](const char* coluna) { return q.campo(QString::fromLatin1(coluna)).asString().trimmed(); };
        QuickRep1.controle(QStringLiteral("QRLblEmpresa")).texto = t("nmEmpresa");
        // Only the address itself is put in capitals, the caption is not: "Rua A, 10", "Centro",
        // "Recife" and "PE" give "Endereço: RUA A, 10, CENTRO,  RECIFE, PE".
        QuickRep1.controle(QStringLiteral("QRLblEndereco")).texto =
            QStringLiteral("Endereço: ") + (t("dsEndereco") + QStringLiteral(", ") + t("dsBairro") +
                                            QStringLiteral(",  ") + t("dsCidade") + QStringLiteral(", ") + t("dsUF"))
                                               .toUpper();
        QuickRep1.controle(QStringLiteral("QRLblTelefone")).texto = QStringLiteral("Tel.: ") + t("dsTelefone");
        // Kept beyond the constructor because prepararDuplicata writes it on each bill as the
        // place of payment, in the case it is stored in ("Recife, PE").
        cidadeEmpresa_ = t("dsCidade") + QStringLiteral(", ") + t("dsUF");
    }
    q.close();
}

QString TFormRelDuplicatas::sqlSacado() {
    // One select per kind of person; RG and CPF by explicit aliases, the
    // company's state registration a second time as IE. A person with both
    // rows (another program's) is read first by the row of its kind, the
    // printed name's rule; with only the other row it is still found.
    // The address is read apart (lerEnderecoImpresso): a debtor without an
    // address row, or with several, is one debtor with one address. The role
    // (customer or user) is the person's own flag, compared as the shop's
    // database compares flags (any case, trailing blanks ignored); a customer
    // row another program never wrote does not take the debtor away.
    const QString comum = QStringLiteral("P.nmPessoa as Devedor, ");
    // For a company the first select gives Ordem 1 and the second 0, so the P_Juridica row sorts
    // first; for an individual it is the other way round. The caller reads just the first row. The
    // union matches columns by position, so both halves must list them in the same order; a
    // company's CGC thus arrives under the name CPF. Both parameters, cdPessoa and cdPessoa1, take
    // the same person.
    return QStringLiteral("Select case when ") + empresaPelaMarca(QStringLiteral("P")) + QStringLiteral(" then 1 else 0 end as Ordem, ") + comum +
           QStringLiteral("W.dsIdentidade as RG, W.dsCPF as CPF, W.dsInscricaoEstadual as IE "
                          "FROM Pessoa P {NOLOCK} INNER JOIN P_Fisica W {NOLOCK} ON P.cdPessoa = W.cdPessoa "
                          "Where UPPER(RTRIM(P.Ser)) in ('C','U') and P.cdPessoa = :cdPessoa "
                          "union Select ") +
           QStringLiteral("case when ") + empresaPelaMarca(QStringLiteral("P")) + QStringLiteral(" then 0 else 1 end as Ordem, ") + comum +
           QStringLiteral("W.dsInscricaoEstadual as RG, W.CGC as CPF, W.dsInscricaoEstadual as IE "
                          "FROM Pessoa P {NOLOCK} INNER JOIN P_Juridica W {NOLOCK} ON P.cdPessoa = W.cdPessoa "
                          "Where UPPER(RTRIM(P.Ser)) in ('C','U') and P.cdPessoa = :cdPessoa1 ORDER BY Ordem");
}

void TFormRelDuplicatas::montar() {
    using rel::Alinhamento;
    // The height decides how many bills fit a page: Letter less the two 5 mm margins leaves 269.4
    // mm, and four bands take 266.4 mm. Even one more millimetre per band would leave room for
    // only three.
    rel::Banda& b = QuickRep1.adicionarBanda(rel::TipoBanda::Detalhe, rel::mmParaPixels(66.6), QStringLiteral("QRBand1"));
    // The name is the key by which the constructor and prepararDuplicata find the label later, so
    // a name changed here must be changed there too.
    auto rotulo = [&](const char* nome, QRectF r, const QString& texto, bool negrito = false,
                      Alinhamento a = Alinhamento::Esquerda) -> rel::Controle& {
        rel::Controle& c = b.rotulo(QString::fromLatin1(nome), r, texto);
        c.fonte = tahoma(negrito);
        c.alinhamento = a;
        return c;
    };
    // A field is tied to a column of the data loaded by abrirDados, so its column must be one of
    // CAMPOS; labels get their text from code instead.
    auto campo = [&](const char* nome, QRectF r, const char* coluna, const QString& mascara = {}) -> rel::Controle& {
        rel::Controle& c = b.campo(QString::fromLatin1(nome), r, QString::fromLatin1(coluna), mascara);
        c.fonte = tahoma();
        return c;
    };
    auto faixa = [&](const char* nome, QRectF r, const QString& texto) {
        rel::Controle& c = rotulo(nome, r, texto, true, Alinhamento::Centro);
        c.moldura = true;
    };
    const double linha = 4.2;   // one line of Tahoma 8, in mm

    // The company and the moment of printing.
    b.moldura(QStringLiteral("QRShapeEmpresa"), mm(0.7, 0.4, 120.6, 14.7));
    rotulo("QRLblEmpresa", mm(2, 1, 119, 1 + linha), QString(), true);
    rotulo("QRLblEndereco", mm(2, 5.5, 119, 5.5 + linha), QString()).ajustar = false;
    rotulo("QRLblTelefone", mm(2, 10, 119, 10 + linha), QString());
    b.moldura(QStringLiteral("QRShapeDatas"), mm(122.4, 0.4, 193.6, 14.7));
    b.linha(QStringLiteral("QRShapeDivisao"), mm(159.9, 0.4, 160.1, 14.7));
    rotulo("QRLabelImpressao", mm(123, 2, 159.5, 2 + linha), QStringLiteral("Impressão"), true, Alinhamento::Centro);
    rotulo("QRLblImpressao", mm(123, 8, 159.5, 8 + linha), QString(), false, Alinhamento::Centro);
    rotulo("QRLabelEmissao", mm(160.5, 2, 193, 2 + linha), QStringLiteral("Emissão"), true, Alinhamento::Centro);
    rotulo("QRLblEmissao", mm(160.5, 8, 193, 8 + linha), QString(), false, Alinhamento::Centro);

    // The invoice and the instalment.
    b.moldura(QStringLiteral("QRShapeFatura"), mm(0.7, 16.1, 56.0, 62.0));
    faixa("QRLabelFatura", mm(0.7, 16.1, 56.0, 16.1 + linha), QStringLiteral("Informações da Fatura"));
    rotulo("QRLabelTotal", mm(2, 21.5, 22, 21.5 + linha), QStringLiteral("Fatura R$"), true);
    campo("QREtotal", mm(23, 21.5, 55, 21.5 + linha), "total", QStringLiteral("0.00"));
    rotulo("QRLabelNumero", mm(2, 26, 22, 26 + linha), QStringLiteral("Número"), true);
    campo("QREdsLancamento", mm(23, 26, 55, 26 + linha), "dsLancamento");
    faixa("QRLabelDuplicata", mm(0.7, 31.5, 56.0, 31.5 + linha), QStringLiteral("Informações da Duplicata"));
    rotulo("QRLabelValor", mm(2, 37, 22, 37 + linha), QStringLiteral("Duplicata R$"), true);
    campo("QREvlValor", mm(23, 37, 55, 37 + linha), "vlValor", QStringLiteral("0.00"));
    rotulo("QRLabelOrdem", mm(2, 41.5, 22, 41.5 + linha), QStringLiteral("Nº Ordem"), true);
    campo("QREdsDocumento", mm(23, 41.5, 55, 41.5 + linha), "dsDocumento");
    rotulo("QRLabelVencimento", mm(2, 46, 22, 46 + linha), QStringLiteral("Vencimento"), true);
    campo("QREdtVencimento", mm(23, 46, 55, 46 + linha), "dtVencimento");
    rotulo("QRLabelObs", mm(2, 50.5, 10, 50.5 + linha), QStringLiteral("Obs"), true);
    // Two lines high, from 50.5 to 58.9 mm, which stays inside the frame that ends at 62 mm.
    rel::Controle& obs = b.memo(QStringLiteral("QRMObs"), mm(10, 50.5, 55.5, 50.5 + 2 * linha), QString(), false);
    obs.fonte = tahoma();

    // The debtor.
    b.moldura(QStringLiteral("QRShapeSacado"), mm(58.4, 16.1, 193.6, 44.8));
    faixa("QRLabelSacado", mm(58.4, 16.1, 193.6, 16.1 + linha), QStringLiteral("Informações do Sacado"));
    const char* esquerda[][2] = {{"QRLabelNome", "Nome do Sacado:"},  {"QRLabelLogradouro", "Endereço:"},
                                 {"QRLabelComplemento", "Complemento:"}, {"QRLabelCidade", "Município:"},
                                 {"QRLabelPraca", "Praça de Pagamento:"}};
    const char* esquerdaValores[] = {"QRLblDevedor", "QRLblLogradouro", "QRLblComplemento", "QRLblCidade", "QRLblPraca"};
    const char* direita[][2] = {{"QRLabelCPF", "CPF/CNPJ:"}, {"QRLabelBairro", "Bairro:"}, {"QRLabelCEP", "CEP:"},
                                {"QRLabelUF", "UF:"},        {"QRLabelRG", "RG/IE:"}};
    const char* direitaValores[] = {"QRLblCPF", "QRLblBairro", "QRLblCEP", "QRLblUF", "QRLblRG"};
    // The four arrays run in parallel, so a caption and its value must stand at the same index.
    // Rows are 4.41 mm apart: the first starts at 21 mm and the fifth at 38.64, ending at 42.84
    // within the frame's 44.8. A sixth row would run into the box of the amount in words.
    for (int i = 0; i < 5; ++i) {
        const double y = 21 + i * linha * 1.05;
        // The captions have accents and need fromUtf8; the control names are plain ASCII, for
        // which Latin-1 is enough.
        rotulo(esquerda[i][0], mm(59.5, y, 88.8, y + linha), QString::fromUtf8(esquerda[i][1]), true);
        rotulo(esquerdaValores[i], mm(89, y, 136.8, y + linha), QString()).ajustar = false;
        rotulo(direita[i][0], mm(137.1, y, 153, y + linha), QString::fromUtf8(direita[i][1]), true);
        rotulo(direitaValores[i], mm(153.5, y, 193, y + linha), QString()).ajustar = false;
    }

    // The amount in words.
    b.moldura(QStringLiteral("QRShapeExtenso"), mm(58.4, 45.4, 193.6, 52.5));
    rotulo("QRLabelExtenso", mm(59.5, 46, 86.5, 46 + linha), QStringLiteral("Valor por Extenso"), true);
    rel::Controle& extenso = b.memo(QStringLiteral("QrlExtenso"), mm(87, 46, 193, 52.3), QString(), false);
    extenso.fonte = tahoma();

    // The signatures and the rule between one bill and the next.
    rotulo("QRLabelLinha1", mm(61.5, 54, 105, 54 + linha), QStringLiteral("______________________________"));
    rotulo("QRLabelEmitente", mm(61.5, 58, 105, 58 + linha), QStringLiteral("Assinatura do Emitente"), true);
    rotulo("QRLabelAceite1", mm(107.4, 54, 145, 54 + linha), QStringLiteral("Em ______/______/________"));
    rotulo("QRLabelAceite", mm(107.4, 58, 145, 58 + linha), QStringLiteral("Data do Aceite"), true);
    rotulo("QRLabelLinha2", mm(147.5, 54, 193, 54 + linha), QStringLiteral("______________________________"));
    rotulo("QRLabelSacadoAss", mm(147.5, 58, 193, 58 + linha), QStringLiteral("Assinatura do Sacado"), true);
    b.linha(QStringLiteral("QRShapeCorte"), mm(0, 63.9, 195.8, 64.1));

    // The hook holds this object's address, so the form must stay where it is, neither copied nor
    // moved, until the report has been generated. The flag the hook receives is left untouched.
    b.antesDeImprimir = [this](rel::Banda& banda, bool&) { prepararDuplicata(banda); };
}

// Customer, launch number and status together pick the instalments. The rows replace the data
// loaded before, and when there are none the data are left with columns but no lines, which
// mostrar tests for.
void TFormRelDuplicatas::abrirDados(int cdPessoa, const QString& lancto, const QString& status) {
    db::Query q(conexao_);
    q.setSQL(IRelatorioDuplicatas::sqlParcelasEmAberto());
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.param(QStringLiteral("LANCTO"), lancto);
    q.param(QStringLiteral("STATUS"), status);
    q.open();
    rel::Dados d;
    d.campos = CAMPOS;
    // The query does not return this column, so it is added to the report's list and not to
    // CAMPOS, whose names are all read from the query. It comes last, and its value must therefore
    // be the last one appended to each line.
    d.campos << QStringLiteral("vlValorTexto");
    for (; !q.eof(); q.next()) {
        QVariantList linha;
        for (const QString& coluna : CAMPOS) {
            const db::Campo c = q.campo(coluna);
            // The type follows from the column's name: "vl" and total are money, "dt" a date,
            // cdPessoa a number, the rest trimmed text. A new column must fit this naming or get
            // its own case. Null is tested first and stays an empty variant, so that a missing due
            // date or amount is not taken for a real one.
            if (c.isNull()) linha << QVariant();
            else if (coluna == QLatin1String("cdPessoa")) linha << QVariant(c.asInteger());
            else if (coluna.startsWith(QLatin1String("vl")) || coluna == QLatin1String("total"))
                linha << QVariant::fromValue(c.asCurrency());
            else if (coluna.startsWith(QLatin1String("dt"))) linha << QVariant(c.asDate());
            else linha << QVariant(c.asString().trimmed());
        }
        // The open amount as "0.00" with the decimal comma, for the words.
        const db::Campo valor = q.campo(QStringLiteral("vlValor"));
        // A null amount becomes "0,00" here, although the vlValor column itself stays null.
        linha << QVariant(valor.isNull() ? QStringLiteral("0,00") : valor.asCurrency().formatar(2));
        d.linhas << linha;
    }
    q.close();
    QuickRep1.dados = d;
}

// The band's controls are used again for the next bill and keep their text, so each label is
// written every time, with an empty text when there is nothing to show. Skipping one would print
// the previous debtor's data.
void TFormRelDuplicatas::prepararDuplicata(rel::Banda& banda) {
    // Finds the control by name in the band being printed; a name that matches none changes
    // nothing and gives no error.
    auto escrever = [&banda](const char* nome, const QString& texto) {
        for (rel::Controle& c : banda.controles)
            if (c.nome == QLatin1String(nome)) c.texto = texto;
    };
    // A print date set on the report wins over the clock. Both the printing and the issue label
    // come from this one value.
    const QDateTime agora = QuickRep1.dataImpressao.isValid() ? QuickRep1.dataImpressao : QDateTime::currentDateTime();
    escrever("QRLblImpressao", agora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    escrever("QRLblEmissao", agora.toString(QStringLiteral("dd/MM/yyyy")));
    escrever("QRLblPraca", cidadeEmpresa_);
    escrever("QRMObs", QuickRep1.valor(QStringLiteral("dsObservacao")).toString());

    // AdoCliente, read again for the row's person.
    db::Query q(conexao_);
    q.setSQL(sqlSacado());
    const int pessoa = QuickRep1.valor(QStringLiteral("cdPessoa")).toInt();
    q.param(QStringLiteral("cdPessoa"), pessoa);
    q.param(QStringLiteral("cdPessoa1"), pessoa);
    q.open();
    const bool achou = !q.eof();
    // Reads the query's current row, so it may be called only until q is closed; with no debtor
    // found it gives empty texts.
    auto t = [&](const char* coluna) { return achou ? q.campo(QString::fromLatin1(coluna)).asString().trimmed() : QString(); };
    escrever("QRLblDevedor", t("Devedor"));
    escrever("QRLblCPF", t("CPF"));
    escrever("QRLblRG", t("RG"));
    q.close();
    TEnderecoImpresso e;
    // Without a debtor the address stays empty, and the writes below clear the labels.
    if (achou) e = lerEnderecoImpresso(conexao_, pessoa);
    // The comma is added only with a number: "Rua A" and "10" give "Rua A, 10", while a street
    // without a number stays "Rua A".
    escrever("QRLblLogradouro", e.numero.isEmpty() ? e.logradouro : e.logradouro + QStringLiteral(", ") + e.numero);
    escrever("QRLblComplemento", e.complemento);
    escrever("QRLblCidade", e.cidade);
    escrever("QRLblBairro", e.bairro);
    escrever("QRLblCEP", e.cep);
    escrever("QRLblUF", e.uf);

    // The amount in words, up to 12 characters of "0,00".
    QString extenso;
    const QString valor = QuickRep1.valor(QStringLiteral("vlValorTexto")).toString();
    // The words are made from a text of exactly 12 characters, padded on the left: "150,00" gets
    // six spaces in front. A text shorter than three characters or longer than 12 leaves the words
    // blank.
    if (valor.size() >= 3 && valor.size() <= 12) extenso = valorPorExtenso(valor.rightJustified(12, QLatin1Char(' ')));
    escrever("QrlExtenso", extenso);
}

void TRelatorioDuplicatasA4::mostrar(int cdPessoa, const QString& lancto, const QString& status) {
    TFormRelDuplicatas relatorio(conexao_);
    relatorio.abrirDados(cdPessoa, lancto, status);
    // With no open instalment nothing is shown, neither an empty preview nor a message.
    if (!relatorio.temLinhas()) return;
    rel::saidaRelatorio().visualizar(relatorio.gerar());
}
