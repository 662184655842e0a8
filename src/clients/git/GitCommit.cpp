/*
 * Converts a commit to and from a JSON object keyed by its field names; the date goes through
 * JsonFields in both directions, and reading checks each key's presence and type.
 */
#include "clients/git/GitCommit.h"

#include "model/JsonFields.h"

namespace tavlen {

Json GitCommit::toJson() const {
    Json json = Json::object();
    json["hash"] = hash;
    json["shortHash"] = shortHash;
    json["message"] = message;
    json["author"] = author;
    json["date"] = JsonFields::write(date, "date");
    json["files"] = files;
    return json;
}

GitCommit GitCommit::fromJson(const Json& json) {
    // Called only for its check of the input; its result is not used.
    JsonFields::object(json, "commit");
    GitCommit commit;
    commit.hash = JsonFields::required<std::string>(json, "hash");
    commit.shortHash = JsonFields::required<std::string>(json, "shortHash");
    commit.message = JsonFields::required<std::string>(json, "message");
    commit.author = JsonFields::required<std::string>(json, "author");
    commit.date = JsonFields::required<Date>(json, "date");
    // The files are read by hand: the member must be an array, and each element goes through
    // JsonFields::value under the "files" name, so one element that is not a string makes the
    // whole read fail.
    const Json& files = JsonFields::member(json, "files");
    if (!files.is_array()) throw JsonError(std::string("\"files\": expected an array, found ") + files.type_name());
    for (const auto& file : files) commit.files.push_back(JsonFields::value<std::string>(file, "files"));
    return commit;
}

}  // namespace tavlen
