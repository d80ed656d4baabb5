// The browser-profile commands, under the names the profiles screen uses.
import { invoke } from "../../platform";

export type { AntidetectProfile } from "../../platform";

/** The names the sync command knows, one per profile manager. */
export type ManagerName = "genlogin" | "gpm" | "omnilogin";

/** OmniLogin has no address in the settings; its profile list answers on a fixed port. */
export const OMNILOGIN_PROBE_URL = "http://127.0.0.1:35353/profiles";

/** Arguments of the list read; the back end answers every profile whatever they hold. */
export const PROFILE_QUERY_ARGS = { search_term: "", antidetect_platform: "" };

export const antidetectService = {
  syncAntidetectProfile: (antidetectName: ManagerName) =>
    invoke("sync_antidetect_profiles", { antidetect_name: antidetectName }),
  startAntiDetectProfile: (antidetectProfileId: string) =>
    invoke("start_antidetect_profile", { antidetect_profile_id: antidetectProfileId }),
  deleteAntiDetectProfile: (antidetectProfileId: string) =>
    invoke("delete_antidetect_profile", { antidetect_profile_id: antidetectProfileId }),
  // Anything but true from the back end counts as unreachable.
  ping: (url: string) => invoke("ping", { url }),
};
