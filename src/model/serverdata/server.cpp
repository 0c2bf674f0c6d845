/*
 * Saves and loads the server content as one data file plus one JSON file per map, and reserves
 * maps for newbies. Saving and loading mirror each other, and a map's number is kept only in its
 * file name. ReserveNewbieMaps works in memory, so its marks reach the disk only with a later
 * SaveServer.
 */
#include "model/serverdata/server.h"

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "model/content/folder.h"

namespace tarvik::serverdata {

Result<void> Server::ReserveNewbieMaps(std::span<const int64_t> newbieMaps) {
  if (newbieMaps.empty()) return {};
  auto table = Maps;  // the same records; the marked ones are replaced by copies
  for (const int64_t number : newbieMaps) {
    const auto found = table.find(number);
    if (found == table.end()) return Fail("world.access.newbie_maps: there is no map {}", number);
    auto marked = std::make_shared<ServerMap>(*found->second);
    marked->Info.NewbiesOnly = true;
    // InfoAt answers with an area's info instead of the map's, so an unmarked area would still
    // admit everyone its own rules allow.
    for (Area& area : marked->Areas) area.Info.NewbiesOnly = true;
    found->second = std::move(marked);
  }
  // Put in only after all numbers were found: with {1, 3} and no map 3, map 1 stays unmarked too.
  Maps = std::move(table);
  return {};
}

Result<void> SaveServer(const files::Path& folder, const Server& server) {
  TRY_VOID(content::WriteJson(folder, content::kServerDataFile, server));
  for (const auto& [number, map] : server.Maps) {
    TRY_VOID(content::WriteJson(folder, fmt::format("{}/{}.json", content::kServerMapsFolder, number), *map));
  }
  return {};
}

Result<Server> LoadServerData(const files::Path& folder) {
  TRY(const std::string data, files::ReadBeneath(folder, content::kServerDataFile, files::kDataCap));
  TRY(Server server, content::DecodeJson<Server>(data).transform_error(
                         [](const Error& e) { return Wrapf(e, "decode {}", content::kServerDataFile); }));
  // Maps isn't among the decoded fields; it is filled only from the numbered files below.
  server.Maps.clear();
  TRY(const content::NumberedFiles maps, content::ListNumbered(folder, content::kServerMapsFolder, ".json"));
  for (const int64_t number : maps.Numbers) {
    TRY(const std::string bytes, files::ReadBeneath(folder, maps.Names.at(number), files::kDataCap));
    TRY(ServerMap map, content::DecodeJson<ServerMap>(bytes).transform_error(
                           [number](const Error& e) { return Wrapf(e, "server map {}", number); }));
    server.Maps.insert_or_assign(number, std::make_shared<const ServerMap>(std::move(map)));
  }
  return server;
}

}  // namespace tarvik::serverdata
