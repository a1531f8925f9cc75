#include "payment/TransacaoCartao.h"

#include "core/Funcoes.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The text read as a whole number the way the platform reads it; `padrao`
// when it is not one.
int inteiroOu(const QString& texto, int padrao) {
    try {
        return textoParaInteiro(texto);
    } catch (const std::exception&) {
        return padrao;
    }
}

// Cut to two decimals: every digit past the cent goes, on the exact
// decimal (the double's fifteen digits lost cents of large amounts).
Currency cortadaNoCentavo(Currency valor) {
    constexpr std::int64_t centavo = Currency::ESCALA / 100;
    return Currency::deBruto(valor.bruto() / centavo * centavo);
}

// The fee share rule: base x taxa / 100 on the exact decimal value, rounded
// to currency, then to two decimals with halves away from zero on that
// decimal value (1,0050 gives 1,01; 0,09495 is 0,0950 and so 0,10). Through
// the long double the product could fall just short of its tie.
Currency taxaDuasCasas(Currency base, Currency taxa) {
    return Currency::produtoArredondado(base, taxa, 100, 4).arredondada(2);
}

// ASCII letters only, as the original's comparison did.
QString minusculasAscii(const QString& texto) {
    QString r = texto;
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return r;
}

void registrarCartaoNoLog(const QString& nomeRede) {
    // Log.txt beside the executable, Windows-1252 with CR LF; a failure here is ignored.
    QString caminho = caminhoNaInstalacao(QStringLiteral("Log.txt"));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QString linhas = QStringLiteral("--------------") +
                           QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy - hh:mm")) +
                           QStringLiteral("\r\n") + nomeRede + QStringLiteral("\r\n");
    arquivo.write(toWindows1252(linhas));
}

} // namespace

QString tituloCartaoNaoCadastrado(const QString& nomeRede) {
    return QStringLiteral("O cartão ") + nomeRede + QStringLiteral(", não localizdo no banco de dados.");
}

QString textoCartaoNaoCadastrado() {
    const QString fone = lerTurnoPagamento().telefoneSuporte;
    return QStringLiteral("Entre en contado com a Quorvel Informática") +
           (fone.isEmpty() ? QString() : QStringLiteral(" ") + fone) + QStringLiteral(", e informe esta ocorrencia.");
}

bool TCartao::isBanese() const {
    return nomeCartaoSistema == QLatin1String("BANESE") || nomeCartaoSistema == QLatin1String("BANESECARD");
}

namespace {

// `total` in `n` shares of `parte`, the remainder on the share `comResto`
// (0-based). A remainder that would take that share below `minimo` (a
// negative fee, a receivable of nothing or less) goes a centavo at a time
// from that share on, towards the other end of the list; what is below a
// centavo stays on that share. The shares always add up to `total`.
QList<Currency> repartirDoCartao(Currency total, Currency parte, int n, int comResto, Currency minimo) {
    QList<Currency> partes(n, parte);
    const Currency resto = total - Currency::deBruto(parte.bruto() * n);
    if (parte + resto >= minimo) {
        partes[comResto] += resto;
        return partes;
    }
    const std::int64_t centavo = Currency::ESCALA / 100;
    const std::int64_t centavos = resto.bruto() / centavo;   // whole centavos, with the remainder's sign
    partes[comResto] += Currency::deBruto(resto.bruto() - centavos * centavo);
    const int passo = comResto == 0 ? 1 : -1;
    for (std::int64_t k = 0; k < std::abs(centavos); ++k) {
        const int i = comResto + passo * static_cast<int>(k % n);
        partes[i] += Currency::deBruto(centavos > 0 ? centavo : -centavo);
    }
    return partes;
}

}  // namespace

void TCartao::gerarParcelas(int numParcelas, const QDate& dataBase) {
    const int n = numParcelas;
    if (n <= 0) return;
    const bool banese = isBanese();

    const Currency parte = banese ? cortadaNoCentavo(valor.divididaArredondada(n, 4)) : valor.divididaArredondada(n, 2);
    const Currency taxaTotal = taxaDuasCasas(valor, taxaAdiministracao);
    const Currency taxaParte = taxaDuasCasas(parte, taxaAdiministracao);
    // The remainders go to the first receivable (the last on Banese), as
    // long as it stays a receivable of at least a centavo with a fee of zero
    // or more: 0,30 in 12 (shares of 0,03) no longer leaves a first
    // receivable of -0,03, nor 12,60 in 12 at 2,5 % (fees of 0,03 against
    // 0,32) a first fee of -0,01.
    const int comResto = banese ? n - 1 : 0;
    const QList<Currency> valores =
        repartirDoCartao(valor, parte, n, comResto, Currency::deBruto(Currency::ESCALA / 100));
    const QList<Currency> descontos = repartirDoCartao(taxaTotal, taxaParte, n, comResto, Currency());

    for (int k = 1; k <= n; ++k) {
        auto p = std::make_unique<TParcela>();
        p->valor = valores.at(k - 1);
        p->desconto = descontos.at(k - 1);
        const int dias = prazoCadastro > 0 ? prazoCadastro : 31;
        QDate vencimento = dataBase.addDays(static_cast<qint64>(dias) * k);
        while (!isDiaUtil(vencimento)) vencimento = vencimento.addDays(1);
        p->dataVencimento = vencimento;
        parcelas.Add(std::move(p));
    }
}

bool TCartao::cobradoNoModuloBanese() const { return doModuloBanese; }

int TCartao::getCodigoTipoCartao() const {
    const int tipo = inteiroOu(tipoTransacao, -1);
    if (tipo == 11) return 3;
    if (tipo == 12) return 4;
    if (tipo >= 20 && tipo <= 25) return 2;
    return 1;
}

QString TCartao::DescricaoTipoTransacao() const {
    switch (inteiroOu(tipoTransacao, -1)) {
    case 0: return QStringLiteral("Administrativas – Outras (Reimpressão, Iniciação de Terminal etc.)");
    case 1: return QStringLiteral("Administrativa – Fechamento/Transmissão de Lote");
    case 10: return QStringLiteral("Cartão de Crédito à Vista");
    case 11: return QStringLiteral("Cartão de Crédito Parcelado pelo Estabelecimento");
    case 12: return QStringLiteral("Cartão de Crédito Parcelado pela Administradora");
    case 13: return QStringLiteral("Pré-Autorização com Cartão de Crédito");
    case 20: return QStringLiteral("Cartão de Débito à Vista");
    case 21: return QStringLiteral("Cartão de Débito Pré-Datado");
    case 22: return QStringLiteral("Cartão de Débito Parcelada");
    case 23: return QStringLiteral("Cartão de Débito à Vista Forçada");
    case 24: return QStringLiteral("Cartão de Débito Pré-Datado Forçada");
    case 25: return QStringLiteral("Cartão de Débito Pré-Datado sem Garantia");
    case 30: return QStringLiteral("Outros Cartões");
    case 40: return QStringLiteral("CDC");
    case 41: return QStringLiteral("Consulta CDC");
    case 50: return QStringLiteral("Convênio");
    case 60: return QStringLiteral("Voucher");
    case 70: return QStringLiteral("Consulta Cheque");
    case 71: return QStringLiteral("Garantia de Cheque");
    case 99: return QStringLiteral("Outras");
    default: return TipoPagamentoSistema;
    }
}

QString TCartao::getTipoPagamentoCartao(const QString& tipoRetornado) {
    const int tipo = inteiroOu(tipoRetornado, 10);
    if (tipo == 11) return QStringLiteral("Parc. Loja");
    if (tipo == 12) return QStringLiteral("Parc. ADM");
    if (tipo >= 20 && tipo <= 25) return QStringLiteral("Débito");
    return QStringLiteral("Crédito Vencimento");
}

QStringList TCartao::nomesDaRede(const QString& nomeRede) {
    const QString nome = nomeRede.trimmed().toUpper();
    auto e = [&](std::initializer_list<const char*> nomes) {
        for (const char* n : nomes)
            if (nome == QLatin1String(n)) return true;
        return false;
    };
    if (e({"CIELO", "VISANET", "VISA"})) return {QStringLiteral("CIELO"), QStringLiteral("VISANET")};
    if (e({"HCARD", "HIPER", "HIPERCARD"})) return {QStringLiteral("HIPERCARD")};
    if (e({"REDE", "REDECARD", "MASTERCARD", "USEREDE"})) return {QStringLiteral("REDECARD"), QStringLiteral("REDE")};
    if (e({"BANESE", "BANESECARD", "BCARD"})) return {QStringLiteral("BANESECARD"), QStringLiteral("BANESE")};
    return {nome};
}

int TCartao::getCodigoCartao(db::Conexao& conexao, const QString& nomeRede) {
    const QStringList nomes = nomesDaRede(nomeRede);
    QStringList marcadores;
    for (int i = 0; i < nomes.size(); ++i) marcadores << QStringLiteral(":nome%1").arg(i);
    db::Query q(conexao);
    q.setSQL(QStringLiteral("SELECT P.cdPessoa, P.nmPessoa FROM Pessoa P {NOLOCK} "
                            "INNER JOIN Cartao C {NOLOCK} ON P.cdPessoa = C.cdPessoa "
                            "WHERE UPPER(RTRIM(P.nmPessoa)) IN (") +
             marcadores.join(QStringLiteral(", ")) + QStringLiteral(")"));
    for (int i = 0; i < nomes.size(); ++i) q.param(QStringLiteral("nome%1").arg(i), nomes.at(i));
    q.open();
    if (!q.eof()) return q.campo(QStringLiteral("cdPessoa")).asInteger();

    registrarCartaoNoLog(nomeRede);
    ui::aviso(textoCartaoNaoCadastrado(), tituloCartaoNaoCadastrado(nomeRede));
    throw ECartaoNaoCadastrado(tituloCartaoNaoCadastrado(nomeRede));
}

Currency TCartao::getTaxaAdministracao(db::Conexao& conexao, int codigoCartao, const QString& tipoPagamento,
                                       int qtdParcelas) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("SELECT nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20 FROM Cartao C {NOLOCK} "
                            "WHERE cdPessoa = :codigoCartao "));
    q.param(QStringLiteral("codigoCartao"), codigoCartao);
    q.open();
    if (q.eof()) return Currency::deBruto(2 * Currency::ESCALA);
    const Currency nrTaxa = q.campo(QStringLiteral("nrTaxa")).asCurrency();
    const Currency nrTaxa11 = q.campo(QStringLiteral("nrTaxa11")).asCurrency();
    const Currency nrTaxa12 = q.campo(QStringLiteral("nrTaxa12")).asCurrency();
    const Currency nrTaxa20 = q.campo(QStringLiteral("nrTaxa20")).asCurrency();
    q.close();

    // The rate of the instalment table for that count, when it has one above 0.
    auto taxaDaTabela = [&](const QString& tabela, Currency& taxa) {
        db::Query t(conexao);
        t.setSQL(QStringLiteral("Select COALESCE(taxa,0) as taxa From ") + tabela +
                 QStringLiteral(" {NOLOCK} Where cdCartao = :codigoCartao and parcela = :qtdParcelas"));
        t.param(QStringLiteral("codigoCartao"), codigoCartao);
        t.param(QStringLiteral("qtdParcelas"), qtdParcelas);
        t.open();
        if (t.eof()) return false;
        taxa = t.campo(QStringLiteral("taxa")).asCurrency();
        return taxa > Currency();
    };

    const QString tipo = minusculasAscii(tipoPagamento);
    if (tipo == minusculasAscii(QStringLiteral("Crédito Vencimento"))) return nrTaxa;
    if (tipo == minusculasAscii(QStringLiteral("Débito"))) return nrTaxa20;
    if (tipo == minusculasAscii(QStringLiteral("Parc. Loja"))) {
        Currency taxa;
        return taxaDaTabela(QStringLiteral("tb_TaxaCartaoParcelado"), taxa) ? taxa : nrTaxa11;
    }
    if (tipo == minusculasAscii(QStringLiteral("Parc. ADM"))) {
        Currency taxa;
        bool achou = false;
        try {
            conexao.sobSavepoint([&] { achou = taxaDaTabela(QStringLiteral("tb_TaxaCartaoParceladoADM"), taxa); });
        } catch (const std::exception&) {
            achou = false;   // this table's failure falls back to the card's own rate
        }
        return achou ? taxa : nrTaxa12;
    }
    return nrTaxa;
}

int TCartao::getQtdDiasCadastro(db::Conexao& conexao, int codigoCartao, int tipoTransacao) {
    const bool debito = tipoTransacao == 20;
    db::Query q(conexao);
    if (debito)
        q.setSQL(QStringLiteral("SELECT COALESCE(nrPrazoDebito, 1) as Prazo FROM Cartao C {NOLOCK} "
                                "WHERE cdPessoa = :codigoCartao "));
    else
        q.setSQL(QStringLiteral("SELECT COALESCE(nrPrazo, 31) as Prazo FROM Cartao C {NOLOCK} "
                                "WHERE cdPessoa = :codigoCartao "));
    q.param(QStringLiteral("codigoCartao"), codigoCartao);
    q.open();
    const int prazo = q.eof() ? 0 : q.campo(QStringLiteral("Prazo")).asInteger();
    if (prazo != 0) return prazo;
    return debito ? 1 : 31;
}

bool TCartao::isTEF(db::Conexao& conexao, int codigoCartao) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("SELECT cdRede FROM cartao {NOLOCK} WHERE cdpessoa = :codigoCartao "));
    q.param(QStringLiteral("codigoCartao"), codigoCartao);
    q.open();
    return !q.eof() && q.campo(QStringLiteral("cdRede")).asInteger() != 0;
}

QList<TAdministradoraCartao> administradorasDoCartao(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select P.nmPessoa, P.cdPessoa, COALESCE(A.Prioridade, 0) as Prioridade "
                            "From admCartao A {NOLOCK} Inner join Pessoa P {NOLOCK} "
                            "ON A.cdPessoa = P.cdPessoa Where UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) = 'S'"));
    q.open();
    struct Linha {
        int prioridade;
        TAdministradoraCartao adm;
    };
    QList<Linha> linhas;
    for (; !q.eof(); q.next())
        linhas << Linha{q.campo(QStringLiteral("Prioridade")).asInteger(),
                        {q.campo(QStringLiteral("nmPessoa")).asString().trimmed().toUpper(),
                         q.campo(QStringLiteral("cdPessoa")).asInteger()}};
    q.close();
    std::sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) {
        if (a.prioridade != b.prioridade) return a.prioridade < b.prioridade;
        if (const int c = QString::compare(a.adm.nome, b.adm.nome); c != 0) return c > 0;
        return a.adm.codigo < b.adm.codigo;
    });
    QList<TAdministradoraCartao> r;
    for (const Linha& l : linhas) r << l.adm;
    return r;
}
