#include "tools/ServerCommands.h"

#include "platform/Settings.h"
#include "results/ResultServer.h"
#include "tools/ToolCommand.h"

namespace ardo {

namespace {

constexpr const char* kNoServer =
    "Сервер результатов не задан: впишите строку подключения в ardo.conf, раздел [results], "
    "ключ server.";

}  // namespace

int RunInitServerCommand(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err) {
    if (!arguments.empty()) return UsageError(err, "results init-server", "");
    const Settings settings = Settings::Load(err);
    if (settings.resultsServer.empty()) {
        err << kNoServer << '\n';
        return kExitFailure;
    }
    ResultServer server(settings.resultsServer);
    const int before = server.SchemaVersion();
    if (before < 0 || !server.CreateSchema()) {
        err << server.Error() << '\n';
        return kExitFailure;
    }
    const std::string where = " (" + RedactConnectionString(settings.resultsServer) + ")";
    if (before == 0) {
        out << "Таблицы результатов созданы на сервере" << where;
    } else if (before < ResultServer::kSchemaVersion) {
        out << "Таблицы результатов на сервере" << where << " обновлены с версии схемы " << before
            << ", записи сохранены";
    } else {
        out << "Таблицы результатов уже есть на сервере" << where;
    }
    out << ", версия схемы " << ResultServer::kSchemaVersion << ".\n";
    return kExitSuccess;
}

int ReportServerPush(const SpoolDelivery::HandOver& handOver, std::ostream& out,
                     std::ostream& err) {
    if (!handOver.serverWork) return kExitSuccess;
    if (!handOver.serverAsked) {
        err << "В хранилище есть результаты для сервера, но " << kNoServer << '\n';
        return kExitFailure;
    }
    const ServerUpload::Report& report = handOver.server;
    for (const std::string& problem : report.problems) err << problem << '\n';
    out << "На сервер результатов отправлено: " << report.sent;
    if (report.alreadyThere > 0) out << ", уже были там: " << report.alreadyThere;
    if (report.left > 0) out << ", ждут отправки: " << report.left;
    out << ".\n";
    return report.left == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace ardo
