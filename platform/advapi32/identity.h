// Internal to the platform: who the calling thread acts as. The registry picks the current user's
// hive by it, the spooler records it as a job's owner, and GetUserNameW reports its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct UserIdentity {
    std::u16string name;
    std::u16string sid;  // text form, "S-1-5-21-...-1001"
};

// The user the calling thread acts as: its impersonated user, else the process user.
UserIdentity EffectiveUser();
std::u16string EffectiveUserName();
std::u16string EffectiveUserSid();

// True when `sid` names a user the platform knows (one the test or the tool defined).
bool IsKnownUserSid(const std::u16string& sid);
// Every user the platform knows, the process user among them.
std::vector<UserIdentity> KnownUsers();

// Parses the text form of an identifier into its binary form (8 + 4 * count bytes);
// false for anything malformed.
bool ParseSidText(std::u16string_view text, std::string& binary);

}  // namespace platform
