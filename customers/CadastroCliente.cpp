#include "customers/CadastroCliente.h"

#include "core/Funcoes.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "customers/ConsultaClientes.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"

#include <cmath>

namespace {

QDate lerData(const QString& texto) { return QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy")); }

int lerInteiro(const QString& texto) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

double lerDecimal(const QString& texto) { return textoParaFloat(texto); }

// 1/0 flags, also the "S"/"N" some rows of other programs hold.
bool lerFlag(const QString& texto) {
    const QString t = texto.trimmed().toUpper();
    return t == QLatin1String("1") || t == QLatin1String("S");
}

QString sn(bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); }

double duasCasas(double v) { return decimal::arredondado(v, 2); }

void data(db::Query& q, const QString& nome, const QDate& d) {
    if (d.isValid()) q.param(nome, d);
    else q.paramNulo(nome);
}

void texto(db::Query& q, const QString& nome, const QString& t) { q.param(nome, t); }

} // namespace

// --- reading ---------------------------------------------------------------------------------

TRegistroCliente clienteDaLinha(db::Conexao& conexao, const TLinhaCliente& l, bool contratos) {
    TRegistroCliente c;
    c.cdPessoa = lerInteiro(l.valor(QStringLiteral("Codigo")));
    c.nome = l.valor(QStringLiteral("Cliente"));
    c.juridica = l.valor(QStringLiteral("Existir")).toUpper() != QLatin1String("F");
    c.ativo = l.valor(QStringLiteral("DsAtivo")).toUpper() == QLatin1String("S");
    c.dtCadastro = lerData(l.valor(QStringLiteral("DtCadastro")));
    c.formaRecebimento = l.valor(QStringLiteral("dsTipoRecebimento"));
    c.memo = l.valor(QStringLiteral("dsMemo"));
    c.homePage = l.valor(QStringLiteral("dsHomePage"));
    c.email = l.valor(QStringLiteral("dsEmail"));
    c.emailNFe = l.valor(QStringLiteral("dsEmailNfe"));
    c.comissao = lerDecimal(l.valor(QStringLiteral("ComissaoCliente")));
    c.naoContribuinte = lerFlag(l.valor(QStringLiteral("dsIndIEDest")));
    c.cdTipo = lerInteiro(l.valor(QStringLiteral("TipCli")));
    c.regraVencimento = l.valor(QStringLiteral("DsPublicoPrivado"));
    c.diaVencimento = lerInteiro(l.valor(QStringLiteral("nrDiaVenc")));
    c.diaVencimento2 = lerInteiro(l.valor(QStringLiteral("nrDiaVenc2")));
    c.limiteCredito = lerDecimal(l.valor(QStringLiteral("Limite_Credito")));
    c.cdRegiao = lerInteiro(l.valor(QStringLiteral("cdRegiao")));
    c.cdVendedor = lerInteiro(l.valor(QStringLiteral("cdPessoa_1")));
    c.restricao = l.valor(QStringLiteral("dsRestricao")).toUpper() == QLatin1String("S");
    c.motivo = l.valor(QStringLiteral("dsMotivo"));
    c.atacado = l.valor(QStringLiteral("dsAtacado")).toUpper() == QLatin1String("S");
    c.somenteAVista = l.valor(QStringLiteral("dsVista")).toUpper() == QLatin1String("S");
    c.localizacao = l.valor(QStringLiteral("dsLocalizacao"));
    c.observacaoPrevenda = l.valor(QStringLiteral("dsPreVenda"));
    c.descontoVista = lerDecimal(l.valor(QStringLiteral("vlDescVista")));
    c.descontoPrazo = lerDecimal(l.valor(QStringLiteral("vlDescPrazo")));
    c.nrCartao = l.valor(QStringLiteral("nrCartao"));
    c.isento = lerFlag(l.valor(QStringLiteral("dsIsento")));
    c.cdMatriz = l.valor(QStringLiteral("cdMatriz"));
    c.faturaUnica = lerFlag(l.valor(QStringLiteral("dsFaturaUnica")));
    c.naoEmiteBoleto = lerFlag(l.valor(QStringLiteral("naoEmiteBoleto")));
    c.podeExcluir = l.valor(QStringLiteral("Excluir")).toUpper() != QLatin1String("N");
    c.logradouro = l.valor(QStringLiteral("Endereco"));
    c.numero = l.valor(QStringLiteral("nrNumero"));
    c.complemento = l.valor(QStringLiteral("Complemento"));
    c.bairro = l.valor(QStringLiteral("Bairro"));
    c.cep = retornarSomenteNumeros(l.valor(QStringLiteral("CEP")));
    c.cidade = l.valor(QStringLiteral("Cidade"));
    c.uf = l.valor(QStringLiteral("Estado"));
    if (contratos) {
        TContratoCliente k;
        k.numero = l.valor(QStringLiteral("Nr_Contrato"));
        k.inicio = lerData(l.valor(QStringLiteral("dtInicio")));
        k.fim = lerData(l.valor(QStringLiteral("dtFim")));
        k.visitas = lerInteiro(l.valor(QStringLiteral("nrVisitas")));
        const QString st = l.valor(QStringLiteral("tpStatus"));
        k.status = st.isEmpty() ? -1 : lerInteiro(st);
        k.equipamentos = l.valor(QStringLiteral("dsEquipamentos"));
        k.ramais = lerInteiro(l.valor(QStringLiteral("nrRamais")));
        k.outros = l.valor(QStringLiteral("dsOutros"));
        k.cdTecnico = lerInteiro(l.valor(QStringLiteral("cdTecnico")));
        k.nrObjeto = lerInteiro(l.valor(QStringLiteral("nrObjeto")));
        c.contrato = k;
    }

    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select cdMunicipio, dsCEP From Endereco {NOLOCK} Where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), c.cdPessoa);
    q.open();
    if (!q.eof()) c.cdMunicipio = q.campo(QStringLiteral("cdMunicipio")).asString().trimmed();
    q.close();
    q.setSQL(QStringLiteral("Select dsInscricaoMunicipal From Cliente {NOLOCK} Where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), c.cdPessoa);
    q.open();
    if (!q.eof()) c.inscricaoMunicipal = q.campo(0).asString().trimmed();
    q.close();
    if (c.juridica) {
        q.setSQL(QStringLiteral("Select CGC, dsInscricaoEstadual, nmRazao, nmContato, dsTelefContato, dsRamalContato "
                                "From P_Juridica {NOLOCK} Where cdPessoa = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), c.cdPessoa);
        q.open();
        if (!q.eof()) {
            c.cnpj = q.campo(QStringLiteral("CGC")).asString().trimmed();
            c.inscricaoEstadual = q.campo(QStringLiteral("dsInscricaoEstadual")).asString().trimmed();
            c.razaoSocial = q.campo(QStringLiteral("nmRazao")).asString().trimmed();
            c.contato = q.campo(QStringLiteral("nmContato")).asString().trimmed();
            c.telefoneContato = q.campo(QStringLiteral("dsTelefContato")).asString().trimmed();
            c.ramalContato = q.campo(QStringLiteral("dsRamalContato")).asString().trimmed();
        }
    } else {
        q.setSQL(QStringLiteral("Select dsCPF, dsIdentidade, dtNascimento, dsNaturalidade, dsInscricaoEstadual "
                                "From P_Fisica {NOLOCK} Where cdPessoa = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), c.cdPessoa);
        q.open();
        if (!q.eof()) {
            c.cpf = q.campo(QStringLiteral("dsCPF")).asString().trimmed();
            c.identidade = q.campo(QStringLiteral("dsIdentidade")).asString().trimmed();
            c.nascimento = q.campo(QStringLiteral("dtNascimento")).asDate();
            c.apelido = q.campo(QStringLiteral("dsNaturalidade")).asString().trimmed();
            c.inscricaoProdutor = q.campo(QStringLiteral("dsInscricaoEstadual")).asString().trimmed();
        }
    }
    return c;
}

int proximoCodigoCliente(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select Max(cdPessoa) as UtCodigo From Pessoa {NOLOCK}"));
    q.open();
    return q.eof() || q.campo(0).isNull() ? 1 : q.campo(0).asInteger() + 1;
}

// --- checks --------------------------------------------------------------------------------------

QString conferirDocumento(bool juridica, const QString& numero) {
    const QString digitos = numero.trimmed();
    if (digitos.isEmpty()) return {};
    const int tamanho = juridica ? 14 : 11;
    const QString mensagem = juridica ? QStringLiteral("CNPJ invalido redigite ou deixe em branco!")
                                      : QStringLiteral("CPF inválido redigite ou deixe em branco!");
    if (digitos.size() != tamanho || retornarSomenteNumeros(digitos) != digitos) return mensagem;
    const QString calculado = calcularDigitosCpfCnpj(digitos.left(tamanho - 2));
    return calculado.right(2) == digitos.right(2) ? QString() : mensagem;
}

QString outroClienteComDocumento(db::Conexao& conexao, int cdPessoa, bool juridica, const QString& numero) {
    if (retornarSomenteNumeros(numero).isEmpty()) return {};
    db::Query q(conexao);
    q.setSQL(juridica ? QStringLiteral("Select P.cdPessoa, P.nmPessoa From Pessoa P {NOLOCK} Inner Join P_Juridica J "
                                       "{NOLOCK} On P.cdPessoa = J.cdPessoa Where P.cdPessoa <> :PESSOA and "
                                       "J.CGC = :DOCUMENTO and P.Ser = 'C' Order By P.cdPessoa")
                      : QStringLiteral("Select P.cdPessoa, P.nmPessoa From Pessoa P {NOLOCK} Inner Join P_Fisica F "
                                       "{NOLOCK} On P.cdPessoa = F.cdPessoa Where P.cdPessoa <> :PESSOA and "
                                       "F.dsCPF = :DOCUMENTO and P.Ser = 'C' Order By P.cdPessoa"));
    q.param(QStringLiteral("PESSOA"), cdPessoa);
    q.param(QStringLiteral("DOCUMENTO"), numero.trimmed());
    q.open();
    if (q.eof()) return {};
    return q.campo(0).asString() + QStringLiteral(" - ") + q.campo(1).asString().trimmed();
}

QString perguntaDocumentoDuplicado(bool juridica, const QString& outro) {
    return (juridica ? QStringLiteral("Este CNPJ já está cadastrado com o\r\nCLIENTE --> ")
                     : QStringLiteral("Este CPF já está cadastrado com o\r\nCLIENTE --> ")) +
           outro + QStringLiteral("\r\n\r\n") +
           QStringLiteral("CNPJs ou CPFs iguais podem gerar erro (s) no SPED Fiscal e Contribuições.") +
           QStringLiteral("\r\n\r\n") + QStringLiteral("Deseja salvar mesmo correndo risco futuro?");
}

// --- store -------------------------------------------------------------------------------------

namespace {

void gravarDocumentos(db::Query& q, const TRegistroCliente& c, int cd) {
    if (c.juridica) {
        q.setSQL(QStringLiteral("Insert Into P_Juridica (cdPessoa, CGC, dsInscricaoEstadual, nmRazao, nmContato, "
                                "dsTelefContato, dsRamalContato) Values (:CODIGO, :CGC, :IE, :RAZAO, :CONTATO, "
                                ":TELCONTATO, :RAMALCONTATO)"));
        q.param(QStringLiteral("CODIGO"), cd);
        texto(q, QStringLiteral("CGC"), c.cnpj.trimmed());
        texto(q, QStringLiteral("IE"), c.inscricaoEstadual.trimmed());
        texto(q, QStringLiteral("RAZAO"), c.razaoSocial);
        texto(q, QStringLiteral("CONTATO"), c.contato);
        texto(q, QStringLiteral("TELCONTATO"), c.telefoneContato);
        texto(q, QStringLiteral("RAMALCONTATO"), c.ramalContato);
    } else {
        q.setSQL(QStringLiteral("Insert Into P_Fisica (cdPessoa, dsCPF, dsIdentidade, dtNascimento, dsNaturalidade, "
                                "dsInscricaoEstadual) Values (:CODIGO, :CPF, :IDENTIDADE, :NASCIMENTO, :APELIDO, :IE)"));
        q.param(QStringLiteral("CODIGO"), cd);
        texto(q, QStringLiteral("CPF"), c.cpf.trimmed());
        texto(q, QStringLiteral("IDENTIDADE"), c.identidade);
        data(q, QStringLiteral("NASCIMENTO"), c.nascimento);
        texto(q, QStringLiteral("APELIDO"), c.apelido);
        texto(q, QStringLiteral("IE"), c.inscricaoProdutor.trimmed());
    }
    q.execSQL();
}

// The values of Pessoa shared by the insert and the update.
void valoresPessoa(db::Query& q, const TRegistroCliente& c, const TCarimboCadastro& carimbo) {
    texto(q, QStringLiteral("NOME"), c.nome);
    data(q, QStringLiteral("CADASTRO"), c.dtCadastro);
    texto(q, QStringLiteral("RECEBIMENTO"), c.formaRecebimento);
    texto(q, QStringLiteral("ATIVO"), sn(c.ativo));
    texto(q, QStringLiteral("EXISTIR"), c.juridica ? QStringLiteral("J") : QStringLiteral("F"));
    texto(q, QStringLiteral("MEMO"), c.memo);
    texto(q, QStringLiteral("HOMEPAGE"), c.homePage);
    texto(q, QStringLiteral("EMAIL"), c.email);
    texto(q, QStringLiteral("EMAILNFE"), c.emailNFe);
    data(q, QStringLiteral("ALTERACAO"), carimbo.dataNegocio);
    texto(q, QStringLiteral("USUARIO"), QString::number(lerInteiro(carimbo.usuario)));
    q.param(QStringLiteral("COMISSAO"), c.comissao);
    q.param(QStringLiteral("INDIEDEST"), c.naoContribuinte ? 1 : 0);
}

const QString COLUNAS_CLIENTE = QStringLiteral(
    "cdCodigo = :TIPO, dsPublicoPrivado = :REGRA, dsLimCredito = :LIMITE, nrDiaVenc = :DIA1, nrDiaVenc2 = :DIA2, "
    "cdRegiao = :REGIAO, cdPessoa_1 = :VENDEDOR, dsMotivo = :MOTIVO, dsLocalizacao = :LOCALIZACAO, "
    "dsPreVenda = :PREVENDA, dsAtacado = :ATACADO, dsRestricao = :RESTRICAO, DSVISTA = :VISTA, "
    "vlDescVista = :DESCVISTA, vlDescPrazo = :DESCPRAZO, nrCartao = :CARTAO, dsInscricaoMunicipal = :IM, "
    "dsIsento = :ISENTO, dsIndIEDest = :INDIEDEST, dsFaturaUnica = :FATURAUNICA, naoEmiteBoleto = :SEMBOLETO, "
    "cdMatriz = :MATRIZ");
const QString COLUNAS_CONTRATO = QStringLiteral(
    ", dsContrato = :CONTRATO, dtInicio = :INICIO, dtFim = :FIM, nrVisitas = :VISITAS, tpStatus = :STATUS, "
    "dsEquipamentos = :EQUIPAMENTOS, nrRamais = :RAMAIS, dsOutros = :OUTROS, cdTecnico = :TECNICO, "
    "nrObjeto = :OBJETO");

// "a = :A, b = :B" as the column list and the values list of an insert.
void paraInsercao(const QString& pares, QStringList& colunas, QStringList& valores) {
    for (const QString& par : pares.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList lados = par.split(QLatin1Char('='));
        colunas << lados.at(0).trimmed();
        valores << lados.at(1).trimmed();
    }
}

void valoresCliente(db::Query& q, const TRegistroCliente& c) {
    q.param(QStringLiteral("TIPO"), c.cdTipo);
    texto(q, QStringLiteral("REGRA"), c.regraVencimento);
    q.param(QStringLiteral("LIMITE"), duasCasas(c.limiteCredito));
    q.param(QStringLiteral("DIA1"), c.diaVencimento);
    q.param(QStringLiteral("DIA2"), c.diaVencimento2);
    q.param(QStringLiteral("REGIAO"), c.cdRegiao);
    q.param(QStringLiteral("VENDEDOR"), c.cdVendedor);
    texto(q, QStringLiteral("MOTIVO"), c.motivo);
    texto(q, QStringLiteral("LOCALIZACAO"), c.localizacao);
    texto(q, QStringLiteral("PREVENDA"), c.observacaoPrevenda);
    texto(q, QStringLiteral("ATACADO"), sn(c.atacado));
    texto(q, QStringLiteral("RESTRICAO"), sn(c.restricao));
    texto(q, QStringLiteral("VISTA"), sn(c.somenteAVista));
    q.param(QStringLiteral("DESCVISTA"), c.descontoVista);
    q.param(QStringLiteral("DESCPRAZO"), c.descontoPrazo);
    texto(q, QStringLiteral("CARTAO"), c.nrCartao);
    texto(q, QStringLiteral("IM"), c.inscricaoMunicipal.trimmed());
    texto(q, QStringLiteral("ISENTO"), c.isento ? QStringLiteral("1") : QStringLiteral("0"));
    q.param(QStringLiteral("INDIEDEST"), c.naoContribuinte ? 1 : 0);
    q.param(QStringLiteral("FATURAUNICA"), c.faturaUnica ? 1 : 0);
    q.param(QStringLiteral("SEMBOLETO"), c.naoEmiteBoleto ? 1 : 0);
    if (c.cdMatriz.trimmed().isEmpty()) q.paramNulo(QStringLiteral("MATRIZ"));
    else q.param(QStringLiteral("MATRIZ"), lerInteiro(c.cdMatriz));
    if (c.contrato) {
        const TContratoCliente& k = *c.contrato;
        texto(q, QStringLiteral("CONTRATO"), k.numero);
        data(q, QStringLiteral("INICIO"), k.inicio);
        data(q, QStringLiteral("FIM"), k.fim);
        q.param(QStringLiteral("VISITAS"), k.visitas);
        q.param(QStringLiteral("STATUS"), k.status);
        texto(q, QStringLiteral("EQUIPAMENTOS"), k.equipamentos);
        q.param(QStringLiteral("RAMAIS"), k.ramais);
        texto(q, QStringLiteral("OUTROS"), k.outros);
        q.param(QStringLiteral("TECNICO"), k.cdTecnico);
        q.param(QStringLiteral("OBJETO"), k.nrObjeto);
    }
}

void valoresEndereco(db::Query& q, const TRegistroCliente& c) {
    texto(q, QStringLiteral("LOGRADOURO"), c.logradouro.left(40));
    texto(q, QStringLiteral("COMPLEMENTO"), c.complemento);
    texto(q, QStringLiteral("CEP"), retornarSomenteNumeros(c.cep));
    texto(q, QStringLiteral("BAIRRO"), c.bairro);
    texto(q, QStringLiteral("CIDADE"), c.cidade);
    texto(q, QStringLiteral("MUNICIPIO"), c.cdMunicipio);
    texto(q, QStringLiteral("UF"), c.uf);
    texto(q, QStringLiteral("NUMERO"), c.numero);
}

void inserirEndereco(db::Query& q, const TRegistroCliente& c, int cd) {
    q.setSQL(QStringLiteral("Insert Into Endereco (cdPessoa, cdEndereco, nmLogradouro, dsComplemento, dsCEP, dsBairro, "
                            "dsCidade, cdMunicipio, dsUF, nrNumero) Values (:CODIGO, :CODIGO, :LOGRADOURO, "
                            ":COMPLEMENTO, :CEP, :BAIRRO, :CIDADE, :MUNICIPIO, :UF, :NUMERO)"));
    q.param(QStringLiteral("CODIGO"), cd);
    valoresEndereco(q, c);
    q.execSQL();
}

} // namespace

int inserirCliente(db::Conexao& conexao, const TRegistroCliente& c, const TCarimboCadastro& carimbo) {
    const bool comTelefone = !c.telefone.trimmed().isEmpty();
    db::Transacao t(conexao);
    db::Query q(conexao);
    bloquearNumeracoes(q, comTelefone ? QStringList{QStringLiteral("Pessoa"), QStringLiteral("Telefone")}
                                      : QStringList{QStringLiteral("Pessoa")});
    const int cd = proximoMaxMaisUm(q, QStringLiteral("Pessoa"), QStringLiteral("cdPessoa"));

    q.setSQL(QStringLiteral("Insert Into Pessoa (cdPessoa, nmPessoa, dtCadastro, dsTipoRecebimento, dsAtivo, Ser, "
                            "existir, dsMemo, dsHomePage, dsEmail, dsEmailNfe, dtAlteracao, dsUsuario, vlComissao, "
                            "dsIndIEDest) Values (:CODIGO, :NOME, :CADASTRO, :RECEBIMENTO, :ATIVO, 'C', :EXISTIR, "
                            ":MEMO, :HOMEPAGE, :EMAIL, :EMAILNFE, :ALTERACAO, :USUARIO, :COMISSAO, :INDIEDEST)"));
    q.param(QStringLiteral("CODIGO"), cd);
    valoresPessoa(q, c, carimbo);
    q.execSQL();

    gravarDocumentos(q, c, cd);

    QStringList colunas{QStringLiteral("cdPessoa"), QStringLiteral("dsExcluir")};
    QStringList valores{QStringLiteral(":CODIGO"), QStringLiteral("'S'")};
    paraInsercao(COLUNAS_CLIENTE, colunas, valores);
    if (c.contrato) paraInsercao(COLUNAS_CONTRATO.mid(1), colunas, valores);
    q.setSQL(QStringLiteral("Insert Into Cliente (") + colunas.join(QStringLiteral(", ")) +
             QStringLiteral(") Values (") + valores.join(QStringLiteral(", ")) + QStringLiteral(")"));
    q.param(QStringLiteral("CODIGO"), cd);
    valoresCliente(q, c);
    q.execSQL();

    inserirEndereco(q, c, cd);

    if (comTelefone) {
        const int ct = proximoMaxMaisUm(q, QStringLiteral("Telefone"), QStringLiteral("cdTelefone"));
        q.setSQL(QStringLiteral("Insert Into Telefone (cdTelefone, cdPessoa, nmTelefone, dsRamal, dsTelefone) "
                                "Values (:CODIGO_TEL, :CODIGO, :TELEFONE, :RAMAL, :TIPO)"));
        q.param(QStringLiteral("CODIGO_TEL"), ct);
        q.param(QStringLiteral("CODIGO"), cd);
        texto(q, QStringLiteral("TELEFONE"), c.telefone.trimmed());
        texto(q, QStringLiteral("RAMAL"), c.ramal);
        texto(q, QStringLiteral("TIPO"), c.tipoTelefone);
        q.execSQL();
    }
    t.confirmar();
    return cd;
}

TVetorSped vetorSped(const TRegistroCliente& c) {
    return {c.nome,         c.cnpj,        c.cpf,       c.juridica ? c.inscricaoEstadual : c.inscricaoProdutor,
            c.cdMunicipio,  c.logradouro,  c.numero,    c.complemento,
            c.bairro};
}

QString campoSped(int posicao) {
    static const char* const CAMPOS[] = {"03", "05", "06", "", "08", "10", "11", "12", "13"};
    return posicao >= 0 && posicao < 9 ? QString::fromLatin1(CAMPOS[posicao]) : QString();
}

void gravarSped(db::Query& q, int cdPessoa, const TVetorSped& antes, const TVetorSped& depois, const QDate& dia) {
    for (int i = 0; i < 9; ++i) {
        const QString campo = campoSped(i);
        if (campo.isEmpty()) continue;
        if (antes[i] == depois[i] || antes[i].trimmed().isEmpty()) continue;
        q.setSQL(QStringLiteral("Select nrCampo From PESSOA_ALT_SPED {NOLOCK} Where cdPessoa = :CODIGO and "
                                "dtAlteracao = :DATA and nrCampo = :CAMPO"));
        q.param(QStringLiteral("CODIGO"), cdPessoa);
        q.param(QStringLiteral("DATA"), dia);
        q.param(QStringLiteral("CAMPO"), campo);
        q.open();
        const bool existe = !q.eof();
        q.close();
        // The day's first change keeps the value the register had that day.
        if (existe) continue;
        q.setSQL(QStringLiteral("Insert Into PESSOA_ALT_SPED (cdPessoa, dtAlteracao, nrCampo, dsConteudoAnterior) "
                                "Values (:CODIGO, :DATA, :CAMPO, :ANTERIOR)"));
        q.param(QStringLiteral("CODIGO"), cdPessoa);
        q.param(QStringLiteral("DATA"), dia);
        q.param(QStringLiteral("CAMPO"), campo);
        q.param(QStringLiteral("ANTERIOR"), antes[i]);
        q.execSQL();
    }
}

void alterarCliente(db::Conexao& conexao, const TRegistroCliente& c, const TVetorSped& antes,
                    const TCarimboCadastro& carimbo) {
    db::Transacao t(conexao);
    db::Query q(conexao);
    for (const char* tabela : {"P_Fisica", "P_Juridica"}) {
        q.setSQL(QStringLiteral("Delete From %1 Where cdPessoa = :CODIGO").arg(QLatin1String(tabela)));
        q.param(QStringLiteral("CODIGO"), c.cdPessoa);
        q.execSQL();
    }
    gravarDocumentos(q, c, c.cdPessoa);

    q.setSQL(QStringLiteral("Update Pessoa Set nmPessoa = :NOME, dtCadastro = :CADASTRO, dsTipoRecebimento = "
                            ":RECEBIMENTO, dsAtivo = :ATIVO, existir = :EXISTIR, dsMemo = :MEMO, dsHomePage = "
                            ":HOMEPAGE, dsEmail = :EMAIL, dsEmailNfe = :EMAILNFE, dtAlteracao = :ALTERACAO, dsUsuario "
                            "= :USUARIO, vlComissao = :COMISSAO, dsIndIEDest = :INDIEDEST Where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), c.cdPessoa);
    valoresPessoa(q, c, carimbo);
    if (q.execSQL() == 0) throw Excecao(QStringLiteral("O cliente %1 não existe mais.").arg(c.cdPessoa));

    q.setSQL(QStringLiteral("Update Endereco Set nmLogradouro = :LOGRADOURO, dsComplemento = :COMPLEMENTO, dsCEP = "
                            ":CEP, dsBairro = :BAIRRO, dsCidade = :CIDADE, cdMunicipio = :MUNICIPIO, dsUF = :UF, "
                            "nrNumero = :NUMERO Where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), c.cdPessoa);
    valoresEndereco(q, c);
    if (q.execSQL() == 0) inserirEndereco(q, c, c.cdPessoa);

    q.setSQL(QStringLiteral("Update Cliente Set ") + COLUNAS_CLIENTE + (c.contrato ? COLUNAS_CONTRATO : QString()) +
             QStringLiteral(" Where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), c.cdPessoa);
    valoresCliente(q, c);
    q.execSQL();

    gravarSped(q, c.cdPessoa, antes, vetorSped(c), carimbo.dataNegocio);
    t.confirmar();
}

TImpedimentosExclusao impedimentosExclusao(db::Conexao& conexao, int cdPessoa) {
    TImpedimentosExclusao r;
    db::Query q(conexao);
    auto existe = [&](const QString& sql) {
        q.setSQL(sql);
        q.param(QStringLiteral("CDPESSOA"), cdPessoa);
        q.open();
        const bool sim = !q.eof();
        q.close();
        return sim;
    };
    r.lancamentos = existe(QStringLiteral("Select dsLancamento From Lancto {NOLOCK} Where cdPessoa = :CDPESSOA"));
    r.equipamentos = existe(QStringLiteral("Select cdPessoa From Objeto {NOLOCK} Where cdPessoa = :CDPESSOA"));
    q.setSQL(QStringLiteral("Select Count(*) From Orcamento {NOLOCK} Where cdCliente = :CDPESSOA and "
                            "COALESCE(nrObjeto, 0) = 0 and COALESCE(dsImpresso, 'N') In ('N', 'A')"));
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.open();
    r.prevendasAbertas = q.campo(0).asInteger();
    return r;
}

void excluirCliente(db::Conexao& conexao, int cdPessoa) {
    db::Transacao t(conexao);
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Delete From Orcamento Where cdCliente = :CDPESSOA and COALESCE(nrObjeto, 0) = 0"));
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.execSQL();
    for (const char* tabela : {"P_Juridica", "P_Fisica", "Endereco", "Telefone", "PESSOA_ALT_SPED", "Cliente", "Pessoa"}) {
        q.setSQL(QStringLiteral("Delete From %1 Where cdPessoa = :CDPESSOA").arg(QLatin1String(tabela)));
        q.param(QStringLiteral("CDPESSOA"), cdPessoa);
        q.execSQL();
    }
    t.confirmar();
}

// --- single-field rules -----------------------------------------------------------------------

std::optional<QString> normalizarValor(const QString& t) {
    if (t.trimmed().isEmpty()) return QStringLiteral("0,00");
    bool ok = false;
    const double v = textoParaFloat(t, &ok);
    if (!ok) return std::nullopt;
    return formatarNumero(v, 2);
}

QString conferirDiaVencimento(int regra, bool editando, bool segundo, const QString& dia1, const QString& dia2) {
    // Only "Data base" and "Dois vencimentos" take days of the month.
    if ((regra != 1 && regra != 3) || !editando) return {};
    if (segundo && regra != 3) return {};
    bool ok1 = false;
    bool ok2 = false;
    const int d1 = dia1.trimmed().toInt(&ok1);
    const int d2 = dia2.trimmed().toInt(&ok2);
    const bool okSaindo = segundo ? ok2 : ok1;
    const int saindo = segundo ? d2 : d1;
    if (!okSaindo) return QStringLiteral("Digite o dia do vencimento, de 1 a 30.");
    if (saindo > 30 || saindo == 0)
        return segundo ? QStringLiteral("O dia do vencimento não pode ser \"ZERO\",nem maior do que o dia 30 de cada mês!")
                       : QStringLiteral("O dia do vencimento não pode ser \"ZERO\", nem maior do que o dia 30 de cada mês!");
    if (regra == 3 && ok1 && ok2 && d1 == d2) return QStringLiteral("As datas de vencimento não podem ser iguais!");
    return {};
}

QString numeroCartaoFidelidade(const QString& codigo) {
    const QString c = codigo.trimmed();
    if (c.isEmpty() || retornarSomenteNumeros(c) != c)
        throw Excecao(QStringLiteral("Grave o cliente antes de criar o número do cartão."));
    const QString numero = c + calcularDigitoModulo11(c);
    if (numero.size() > TAMANHO_CARTAO_FIDELIDADE)
        throw Excecao(QStringLiteral("O número do cartão deste cliente passaria de %1 algarismos.")
                          .arg(TAMANHO_CARTAO_FIDELIDADE));
    return numero;
}

QUrl urlDoMapa(const QString& endereco) {
    const QByteArray consulta = QByteArrayLiteral("f=q&source=s_q&hl=pt-BR&geocode=&q=") +
                                QUrl::toPercentEncoding(endereco) +
                                QByteArrayLiteral("&jsv=143c&sll=-23.186453,-46.884453"
                                                  "&sspn=0.478436,0.545883&g=&ie=UTF8&ct=clnk&cd=1");
    return QUrl::fromEncoded(QByteArrayLiteral("https://maps.google.com/maps?") + consulta);
}

QString enderecoDoMapa(const TLinhaCliente& l) {
    return l.valor(QStringLiteral("Endereco")) + QStringLiteral(", ") + l.valor(QStringLiteral("nrNumero")) +
           QStringLiteral(", ") + l.valor(QStringLiteral("Cidade")) + QStringLiteral("-") +
           l.valor(QStringLiteral("Estado"));
}
