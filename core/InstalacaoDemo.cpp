#include "core/InstalacaoDemo.h"

#include "core/ConexaoBanco.h"
#include "core/Embaralhador.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "platform/money/Currency.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/db/LinhaConfiguracao.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void escreverSeFaltar(const QString& caminho, const QByteArray& conteudo, bool executavel = false) {
    if (QFileInfo::exists(caminho)) return;
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        throw Excecao(QStringLiteral("Não foi possível criar o arquivo %1.").arg(caminho));
    f.close();
    if (executavel)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

bool semEmpresa(db::Conexao& c) {
    db::Query q(c);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("count(*) as n")));
    q.open();
    return q.campo(QStringLiteral("n")).asInteger() == 0;
}

// The loyalty member's purchase of the day before: her points (one per ten
// reais bought up to yesterday) reach the demo's prizes for a year.
void registrarCompraDaClienteFiel(db::Conexao& c) {
    const QDateTime ontem(QDate::currentDate().addDays(-1), QTime(10, 0));
    db::Query q(c);
    q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, dtDataHora, "
                            "vlValor, dsCancelado) values ('DEMO000001', 8, 'E', 1, :dia, :dia, :valor, 'N')"));
    q.param(QStringLiteral("dia"), ontem);
    q.param(QStringLiteral("valor"), Currency::deDouble(2500));
    q.execSQL();
    q.setSQL(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, dtEfetiva, dtData, vlValor, "
                            "dsDeb_Cred, dsExtenso, dsCaixa) values ('DEMO000001', 8, 'E', :dia, :dia, :valor, "
                            "'C', 'DINHEIRO', 'VENDA DE PRODUTOS')"));
    q.param(QStringLiteral("dia"), ontem);
    q.param(QStringLiteral("valor"), Currency::deDouble(2500));
    q.execSQL();
}

// A sale on credit to the loyalty member, of the day before, with one
// instalment due in a month and still open: "Baixar Crediário..." has it to
// settle from the start. It has no till rows, so her points stay as they are.
void registrarCrediarioEmAberto(db::Conexao& c) {
    const QDateTime ontem(QDate::currentDate().addDays(-1), QTime(11, 0));
    const Currency valor = Currency::deBruto(358000);  // two coffees, 35,80
    db::Query q(c);
    q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, dtDataHora, "
                            "nrParcelas, vlValor, vlDesconto, cdComissao) values ('DEMO000002', 8, 'F', 6, :dia, "
                            ":dia, 1, :valor, 0, 4)"));
    q.param(QStringLiteral("dia"), ontem);
    q.param(QStringLiteral("valor"), valor);
    q.execSQL();
    q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, "
                            "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto, dsObservacao) values ('DEMO000002', "
                            "8, 'F', 1, 'DEMO2-1/1', :valor, :vencimento, 0, 0, 0, '')"));
    q.param(QStringLiteral("valor"), valor);
    q.param(QStringLiteral("vencimento"), QDate::currentDate().addDays(29));
    q.execSQL();
}

} // namespace

void criarInstalacaoDemo(const QString& pasta, const QString& stringConexao, int numeroCaixa) {
    QDir dir(pasta);
    if (!dir.mkpath(QStringLiteral(".")))
        throw Excecao(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));

    const QString confSql = dir.filePath(QStringLiteral("ConfSQL.ini"));
    QString conexao = stringConexao;
    if (conexao.isEmpty() && QFileInfo::exists(confSql))
        conexao = embaralharTexto(QStringLiteral("D"), ArquivoIni::lerTexto(confSql, QStringLiteral("BD"),
                                                                            QStringLiteral("Path")));
    if (conexao.isEmpty()) conexao = QStringLiteral("Provider=SQLite;Data Source=demo.db");
    db::StringConexao::ler(conexao);  // an unknown provider stops here
    // Kept in ConfSQL.ini as another text, it would fail at every start.
    if (const QString naoGuardada = conexaoQueOConfSqlNaoGuarda(conexao); !naoGuardada.isEmpty())
        throw Excecao(naoGuardada);

    // The database first: one that cannot be reached leaves no ConfSQL.ini
    // pointing at it.
    {
        db::Conexao c(QStringLiteral("Demo"));
        c.definirPastaBase(pasta);
        c.definirStringConexao(conexao);
        c.abrir();
        db::prepararEsquema(c);
        if (semEmpresa(c)) {
            db::carregarDadosDemo(c);
            // The demo till has its drawer (pulsed on the receipt printer
            // after a paid sale and by F7) and issues in production, so the
            // items keep their descriptions on the receipts.
            c.executar(QStringLiteral("update Configuracao set dsGaveta = 'S', Campo_17 = '1' where cdConfiguracao = 1"));
            registrarCompraDaClienteFiel(c);
            registrarCrediarioEmAberto(c);
        }
    }
    if (!QFileInfo::exists(confSql))
        ArquivoIni::gravarTexto(confSql, QStringLiteral("BD"), QStringLiteral("Path"),
                                embaralharTexto(QStringLiteral("C"), conexao));

    const QString quorvel = dir.filePath(QStringLiteral("Quorvel.ini"));
    if (!QFileInfo::exists(quorvel)) {
        ArquivoIni ini(quorvel);
        ini.carregar();
        const struct { const char* secao; const char* chave; const char* valor; } chaves[] = {
            {"Porta_Balanca", "porta", ""},
            {"MARCA_BALANCA", "tipo", ""},
            {"VELOCIDADE_PORTA_BALANCA", "velocidade", ""},
            // The receipt printer: ESC/POS written to impressos.txt.
            {"IMP_KELV", "flag", "ELGINI9"},
            {"PORTAIMP_KELV", "Porta", "impressos.txt"},
            {"PosPrinter_KELV", "Modelo", "0"},
            {"numeroTokenCertificado", "numeroToken", "000001"},
            {"dllIntegracaoNF", "integrador", "1"},
            {"IMP_FISCAL", "flag", "N"},
            {"CAIXA", "numero", numeroCaixa > 0 ? nullptr : "1"},
            {"FOCONAPREVENDA", "flag", "N"},
        };
        for (const auto& k : chaves)
            if (k.valor)
                ini.gravar(QString::fromLatin1(k.secao), QString::fromLatin1(k.chave), QString::fromLatin1(k.valor));
        ini.salvar();
    }
    // The till's number, asked for: also over a Quorvel.ini already there
    // (a second till on the same database is till 2).
    if (numeroCaixa > 0) {
        ArquivoIni ini(quorvel);
        ini.carregar();
        ini.gravar(QStringLiteral("CAIXA"), QStringLiteral("numero"), QString::number(numeroCaixa));
        ini.salvar();
    }

    escreverSeFaltar(dir.filePath(QStringLiteral("Texto.txt")), QByteArray());
    // The receipt printer's file (the port's name is kept upper-cased and
    // found ignoring case).
    escreverSeFaltar(dir.filePath(QStringLiteral("impressos.txt")), QByteArray());
    // The demo has no printer: the receipts handed to the print commands are
    // appended to a file beside them.
    escreverSeFaltar(dir.filePath(QStringLiteral("print.sh")),
                     "#!/bin/sh\n# Prints Texto.txt. Point it at a printer, e.g.: lp -o raw -d CAIXA Texto.txt\n"
                     "cd \"$(dirname \"$0\")\" && cat Texto.txt >> impressos.txt\n",
                     true);
    escreverSeFaltar(dir.filePath(QStringLiteral("printsenha.sh")),
                     "#!/bin/sh\n# Prints the panel ticket. Point it at a printer, e.g.: lp -o raw -d SENHA Texto.txt\n"
                     "cd \"$(dirname \"$0\")\" && cat Texto.txt >> senhas.txt\n",
                     true);
}
