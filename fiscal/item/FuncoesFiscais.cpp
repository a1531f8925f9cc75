/*
 * Looks up ICMS rates and checks CFOP codes for fiscal documents. A state's internal and
 * poverty-fund rates are read from its Estado row on every call, while the interstate rate and the
 * DIFAL share follow rules written in the code. The overloads without a connection borrow the data
 * module's and pass on to the ones that take it. validarCFOP joins the issuer's state from the
 * configuration, the text rules and the CFOP table, and stops at the first rule that fails.
 */
#include "fiscal/item/FuncoesFiscais.h"

#include "core/DataModulo.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "platform/db/LinhaConfiguracao.h"

#include <QDate>
#include <QStringList>


namespace {

// Throws while the data module does not exist yet, so the overloads without a connection fail with
// a message instead of dereferencing a null pointer.
db::Conexao& conexaoPrincipal() {
    if (!DModulo) throw Excecao(QStringLiteral("Módulo de dados não criado."));
    return DModulo->Conexao;
}

} // namespace

double retornarAliquotaInternaUF(db::Conexao& conexao, const QString& uf) {
    db::Query q(conexao);
    // The column is trimmed and upper-cased inside the comparison, so a padded or lower-case dsUF
    // in the table still matches.
    q.setSQL(QStringLiteral("Select nrICMS From Estado {NOLOCK} where UPPER(RTRIM(dsUF)) = :UF"));
    q.param(QStringLiteral("UF"), siglaEstado(uf));
    q.open();
    return q.eof() ? 0 : q.campo(QStringLiteral("nrICMS")).asFloat();
}

double retornarAliquotaInternaUF(const QString& uf) { return retornarAliquotaInternaUF(conexaoPrincipal(), uf); }

double retornarAliquotaFCP(db::Conexao& conexao, const QString& uf) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select COALESCE(aliqCombatePobreza, 0) as aliquota From Estado {NOLOCK} "
                            "where UPPER(RTRIM(dsUF)) = :UF"));
    q.param(QStringLiteral("UF"), siglaEstado(uf));
    q.open();
    return q.eof() ? 0 : q.campo(QStringLiteral("aliquota")).asFloat();
}

double retornarAliquotaFCP(const QString& uf) { return retornarAliquotaFCP(conexaoPrincipal(), uf); }

bool isUFNorteNordesteCentroOesteES(const QString& uf) {
    static const QStringList grupo = {
        // North
        QStringLiteral("AC"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("PA"), QStringLiteral("RO"),
        QStringLiteral("RR"), QStringLiteral("TO"),
        // Northeast
        QStringLiteral("AL"), QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("MA"), QStringLiteral("PB"),
        QStringLiteral("PI"), QStringLiteral("PE"), QStringLiteral("RN"), QStringLiteral("SE"),
        // Centre-West and ES
        QStringLiteral("DF"), QStringLiteral("GO"), QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("ES")};
    return grupo.contains(uf);
}

double retornarAliquotaInterestadual(const QString& ufDestinatario, const QString& ufEmitente, const QString& cst) {
    // isDigit also accepts decimal digits of other scripts; the comparison with '9' refuses those,
    // because the subtraction below gives 0 to 9 for ASCII digits alone.
    if (cst.isEmpty() || !cst.at(0).isDigit() || cst.at(0).unicode() > '9')
        throw Excecao(QStringLiteral("'%1' não é um valor inteiro válido").arg(cst.left(1)));
    const int origem = cst.at(0).unicode() - '0';
    // The origin is tested before the states: a situation "100" gives 4 even from a northern
    // issuer. With origin 0, SP to BA gives 7, SP to MG 12 and BA to SP 12.
    if (origem == 1 || origem == 2 || origem == 3 || origem == 8) return 4;
    if (isUFNorteNordesteCentroOesteES(ufEmitente)) return 12;
    return isUFNorteNordesteCentroOesteES(ufDestinatario) ? 7 : 12;
}

double retornarPercentualDifalDestino(const QString& data) {
    const QDate d = QDate::fromString(data.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) throw Excecao(QStringLiteral("'%1' não é uma data válida").arg(data));
    // The limits are inclusive and rely on their ascending order: 31/12/2016 gives 40, and
    // 01/01/2017 falls through to 60.
    if (d <= QDate(2016, 12, 31)) return 40;
    if (d <= QDate(2017, 12, 31)) return 60;
    if (d <= QDate(2018, 12, 31)) return 80;
    return 100;
}

QString retornarUFConfiguracao(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("dsUF as UF")));
    q.open();
    return q.eof() ? QString() : siglaEstado(q.campo(QStringLiteral("UF")).asString());
}

bool existeCFOP(const QString& cfop, db::Conexao& conexao) {
    db::Query q(conexao);
    // The outer Select has no table: it yields one row when the code is in the list and none
    // otherwise. The answer is therefore whether a row came back, not the 0 it carries.
    q.setSQL(QStringLiteral("Select 0 as existe Where :CFOP in ( Select distinct cdcfop From cfop {NOLOCK} "
                            "Where {LEN}(cdcfop) = 4)"));
    q.param(QStringLiteral("CFOP"), cfop);
    q.open();
    return !q.eof();
}

bool validarCFOP(const QString& cfop, bool notaDeEntrada, const QString& ufDestinatario, QString& mensagem,
                 db::Conexao& conexao, bool focarCFOP, const GanchosValidacaoCFOP& ganchos) {
    // Without a configuration row this is empty, so any recipient with a state counts as
    // interstate and codes starting with 1 or 5 are refused.
    const QString ufEmitente = retornarUFConfiguracao(conexao);
    const bool mesmoEstado = ufEmitente == siglaEstado(ufDestinatario);
    const QString aparado = cfop.trimmed();
    // The leading digit is read from the untrimmed text: a blank first
    // matches none of the digit rules.
    int digito = -1;
    if (!cfop.isEmpty() && cfop.at(0) >= QLatin1Char('0') && cfop.at(0) <= QLatin1Char('9'))
        digito = cfop.at(0).unicode() - '0';
    // Digits 0 and 7 to 9, and the -1 of a text without a leading digit, belong to neither group;
    // once the length rule passes, the table decides about them.
    const bool entrada = digito >= 1 && digito <= 3;
    const bool saida = digito >= 4 && digito <= 6;

    mensagem.clear();
    // The order of the tests decides which message is given. The table look-up comes last, so a
    // query runs only for a code that passed the text rules: 5102 on an exit note to another state
    // stops at the digit 5 test.
    if (aparado.isEmpty())
        mensagem = QStringLiteral("O CFOP é um campo obrigatório e deve ser preenchido.");
    else if (aparado.size() < 4)
        mensagem = QStringLiteral("O CFOP deve possuir quatro (4) caracteres.");
    else if (notaDeEntrada && saida)
        mensagem = QStringLiteral("Não é permitido usar CFOP de saída em itens de nota de entrada.");
    else if (!notaDeEntrada && entrada)
        mensagem = QStringLiteral("Não é permitido usar CFOP de entrada em itens de nota de saída.");
    else if (mesmoEstado && notaDeEntrada && digito == 2)
        mensagem = QStringLiteral("Não é permitido usar este CFOP em operações estaduais.");
    else if (!mesmoEstado && notaDeEntrada && digito == 1)
        mensagem = QStringLiteral("Não é permitido usar este CFOP em operações interestaduais.");
    else if (mesmoEstado && !notaDeEntrada && digito == 6)
        mensagem = QStringLiteral("Não é permitido usar este CFOP em operações estaduais.");
    else if (!mesmoEstado && !notaDeEntrada && digito == 5)
        mensagem = QStringLiteral("Não é permitido usar este CFOP em operações interestaduais.");
    else if (!existeCFOP(cfop, conexao))
        mensagem = QStringLiteral("CFOP inválido ou não cadastrado.");

    if (mensagem.isEmpty()) return true;
    // Enter-as-Tab stays off while the box is open and until the focus has moved, then comes back
    // on. Each hook is tested first because calling an empty std::function throws.
    if (ganchos.desligarEnterComoTab) ganchos.desligarEnterComoTab();
    ui::aviso(mensagem, QStringLiteral("Atenção"));
    if (focarCFOP && ganchos.focarCFOP) ganchos.focarCFOP();
    if (ganchos.ligarEnterComoTab) ganchos.ligarEnterComoTab();
    return false;
}
