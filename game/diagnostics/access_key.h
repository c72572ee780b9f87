/*
 * Opens private members to diagnostic code through one struct of static functions, so call sites
 * need no friendship of their own. Four macros write functions named after the members they reach.
 * For data and functions of an object, the object comes first and its type selects the class, so
 * one name such as _status can serve MainMenu, ChatPanel and SpaceView. Class-wide members have no
 * object to select by, so their names must be unique in the list. Nothing is stored here: data
 * comes back by reference, and whatever a caller changes stays changed in the real object.
 */
#pragma once
// AccessKey: the one way to the private members that the self-check and the tests reach (the
// members whose names begin with an underscore). A class keeps them private and befriends the key:
//     private:
//         friend struct AccessKey;
// and this header lists each reached member once, under its class:
//     TV_REACH(ChunkContent, _cache)       // data: AccessKey::_cache(content) is a reference
//     TV_REACH_CALL(ChunkContent, _save)   // function: AccessKey::_save(content, args...)
//     TV_REACH_STATIC(ChunkContent, _weighted)  // class-wide: AccessKey::_weighted(args...)
//     TV_REACH_STATIC_DATA(NatureAssets, _parts)  // class-wide data: AccessKey::_parts() is a reference
// The self-check groups and the tests call AccessKey::<member>(object, ...). Being at the top of the
// folder order, this header may name every class; nothing in the game proper includes it.
#include <concepts>
#include <type_traits>
#include <utility>

#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/creatures/creature.h"
#include "game/networking/multiplayer_manager.h"
#include "game/networking/update_manager.h"
#include "game/networking/network_manager.h"
#include "game/player/appearance_manager.h"
#include "game/player/character_manager.h"
#include "game/player/companion.h"
#include "game/quests/quest_manager.h"
#include "game/scanner/scannable_object.h"
#include "game/scanner/scanner.h"
#include "game/ui/character_select.h"
#include "game/ui/codex_mosaic.h"
#include "game/ui/chat_panel.h"
#include "game/ui/customize_screen.h"
#include "game/ui/hud/hud.h"
#include "game/ui/main_menu.h"
#include "game/ui/mc_chat.h"
#include "game/ship/engine_flame.h"
#include "game/ship/flight.h"
#include "game/ship/held_controls.h"
#include "game/ship/shared_ship.h"
#include "game/ship/ship.h"
#include "game/ship/ship_interior.h"
#include "game/ship/ship_third.h"
#include "game/ship/space_view.h"
#include "game/ui/galaxy_map.h"
#include "game/ui/panels/codex_panel.h"
#include "game/ui/update_popup.h"
#include "game/universe/galaxy_cache.h"
#include "game/universe/universe_manager.h"
#include "game/world/chunk_content.h"
#include "game/world/chunk_dressing.h"
#include "game/world/chunk_manager.h"
#include "game/world/day_night.h"
#include "game/world/nature_assets.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

// Writes a pair of overloads, so a const object yields a const reference and a mutable one a
// reference open to writing. The parameter type tells classes apart: _panel(hud) and _panel(popup)
// are separate overloads. An object of a derived class also fits, by conversion to its base. A
// temporary binds to the const overload, and the reference it returns dies with the temporary at
// the end of the full expression, so keep the object in a variable. These are functions, not
// templates, so a renamed member or a lost friend declaration breaks each file including this
// header.
#define TV_REACH(Class, member)                                         \
    static auto& member(Class& object) { return object.member; }        \
    static const auto& member(const Class& object) { return object.member; }

// The constraint does the choosing here. Several classes list _save, and without the requires
// clause their templates would have the same signature and clash. With it, _save(content) deduces
// Object as ChunkContent, which equals Class only in the ChunkContent entry, so the
// AppearanceManager and CharacterManager entries drop out. The match is exact apart from const, so
// an object of a derived class is refused unless the caller passes it as a reference to the listed
// class. Forwarding keeps lvalues and rvalues as they were given, and decltype(auto) hands back a
// reference as a reference and allows void.
#define TV_REACH_CALL(Class, member)                                                        \
    template <class Object, class... Args>                                                  \
        requires std::same_as<std::remove_cvref_t<Object>, Class>                           \
    static decltype(auto) member(Object& object, Args&&... args) {                          \
        return object.member(std::forward<Args>(args)...);                                  \
    }

// The function takes no argument, so the member name alone identifies it. Functions that differ
// only in return type cannot be overloaded, so a second class listing the same name with this
// macro would not compile. The reference leads to the one object shared by the whole class: a
// value written through AccessKey::_platform_override() is seen by each later use of that member,
// including in groups that run afterwards, until it is overwritten. Copy the value before changing
// it, and take the copy with plain auto, since auto& would only name the same object again.
#define TV_REACH_STATIC_DATA(Class, member)                             \
    static auto& member() { return Class::member; }

// Nothing in the arguments names the class: the pack accepts any types, and no constraint narrows
// it. Two classes listing the same function name here would therefore declare one template twice,
// which does not compile, and a name shared with a TV_REACH_CALL entry could draw calls meant for
// the other or make them ambiguous. Names such as _weighted, _header, _tone and _fmt each appear
// once in the list; check that before adding another. As with the object form, a braced list
// cannot be deduced as an argument, so name its type before the braces.
#define TV_REACH_STATIC(Class, member)                                  \
    template <class... Args>                                            \
    static decltype(auto) member(Args&&... args) {                      \
        return Class::member(std::forward<Args>(args)...);              \
    }

namespace tv {

// Has no data and needs no instance: the entries expand to public static functions, and the struct
// matters only as the name that friend declarations grant access to. Those declarations name
// tv::AccessKey, so moving or renaming the struct would cut the access. To add a member, befriend
// the key in its class, include that class's header above, and choose the macro by whether the
// member is data or a function and whether it belongs to an object or to the class. Friendship is
// not inherited, so list a private member under the class that declares it.
struct AccessKey {
    // --- world ---
    TV_REACH(ChunkContent, _cache)
    TV_REACH(ChunkContent, _versions)
    TV_REACH(ChunkContent, _dirty)
    TV_REACH_CALL(ChunkContent, _save)
    TV_REACH_CALL(ChunkContent, _load)
    TV_REACH_STATIC(ChunkContent, _weighted)
    TV_REACH(Terrain, _chunk_heights)
    TV_REACH(Terrain, _terrain_mat)
    TV_REACH_CALL(Terrain, _hash01)
    TV_REACH_CALL(Terrain, _grid_site)
    TV_REACH_CALL(ChunkDressing, _nature)
    TV_REACH_CALL(ChunkDressing, _rng)
    TV_REACH_CALL(ChunkDressing, _shared_mesh)
    TV_REACH_CALL(ChunkManager, _decor)
    TV_REACH_CALL(ChunkManager, _grass)
    TV_REACH_CALL(ChunkManager, _rng)
    TV_REACH_CALL(ChunkManager, _step)
    TV_REACH(DayNight, _applied)
    TV_REACH_STATIC_DATA(NatureAssets, _parts)
    TV_REACH_STATIC_DATA(NatureAssets, _materials)
    TV_REACH(World, _spawn_index)
    TV_REACH_CALL(World, _tag_buildings_with_planet)
    TV_REACH_CALL(World, _board_on_arrival)
    // --- ui ---
    TV_REACH_STATIC(CodexPanel, _header)
    TV_REACH_STATIC(CodexPanel, _cat_bar)
    TV_REACH_STATIC(CodexPanel, _card)
    TV_REACH_STATIC(CodexPanel, _detail)
    TV_REACH_STATIC(CodexPanel, _icon_for)
    TV_REACH_CALL(CodexMosaic, _layout)
    TV_REACH(CharacterSelect, _list)
    TV_REACH(CharacterSelect, _name)
    TV_REACH(CharacterSelect, _new_btn)
    TV_REACH(CharacterSelect, _msg)
    TV_REACH(CustomizeScreen, _box)
    TV_REACH(CustomizeScreen, _hint)
    TV_REACH(CustomizeScreen, _margin)
    TV_REACH_CALL(CustomizeScreen, _pick)
    TV_REACH_CALL(CustomizeScreen, _pick_companion)
    TV_REACH_CALL(CustomizeScreen, _pick_ship)
    TV_REACH(MainMenu, _account_label)
    TV_REACH(MainMenu, _acct_btn)
    TV_REACH(MainMenu, _acct_initials)
    TV_REACH(MainMenu, _acct_name)
    TV_REACH(MainMenu, _acct_state)
    TV_REACH(MainMenu, _email)
    TV_REACH(MainMenu, _login_msg)
    TV_REACH(MainMenu, _login_sheet)
    TV_REACH(MainMenu, _main)
    TV_REACH(MainMenu, _margin)
    TV_REACH(MainMenu, _mp_msg)
    TV_REACH(MainMenu, _mp_panel)
    TV_REACH(MainMenu, _mp_shared_btn)
    TV_REACH(MainMenu, _mp_shared_info)
    TV_REACH(MainMenu, _mp_shared_status)
    TV_REACH(MainMenu, _net_msg)
    TV_REACH(MainMenu, _opened_url)
    TV_REACH(MainMenu, _password)
    TV_REACH(MainMenu, _play_hint)
    TV_REACH(MainMenu, _server)
    TV_REACH(MainMenu, _settings_panel)
    TV_REACH(MainMenu, _status)
    TV_REACH(MainMenu, _upd_action)
    TV_REACH(MainMenu, _upd_bar)
    TV_REACH(MainMenu, _upd_msg)
    TV_REACH(MainMenu, _upd_notes)
    TV_REACH(MainMenu, _upd_title)
    TV_REACH(MainMenu, _url_edit)
    TV_REACH_CALL(MainMenu, _acct_action)
    TV_REACH_CALL(MainMenu, _login)
    TV_REACH_CALL(MainMenu, _mp_refresh)
    TV_REACH_CALL(MainMenu, _open_codex)
    TV_REACH_CALL(MainMenu, _open_customize)
    TV_REACH_CALL(MainMenu, _open_mp)
    TV_REACH_CALL(MainMenu, _open_signup)
    TV_REACH_CALL(MainMenu, _open_update)
    TV_REACH_CALL(MainMenu, _save_url)
    TV_REACH_CALL(MainMenu, _set_action)
    TV_REACH_CALL(MainMenu, _show_sheet)
    TV_REACH_CALL(MainMenu, _refresh)
    TV_REACH(Hud, _close_btn)
    TV_REACH(Hud, _modal)
    TV_REACH(Hud, _net_button)
    TV_REACH(Hud, _open)
    TV_REACH(Hud, _panel_body)
    TV_REACH(Hud, _pause_exit)
    TV_REACH(Hud, _pause_menu)
    TV_REACH(Hud, _pause_ship)
    TV_REACH(Hud, _threat_label)
    TV_REACH(Hud, _tracker)
    TV_REACH_CALL(Hud, _close)
    TV_REACH_CALL(Hud, _pause_exit_interior)
    TV_REACH_CALL(Hud, _pause_open)
    TV_REACH_CALL(Hud, _pause_to_ship)
    TV_REACH_CALL(Hud, _toggle)
    TV_REACH(Hud, _back_btn)
    TV_REACH(Hud, _banner)
    TV_REACH(Hud, _bottom_bar)
    TV_REACH(Hud, _codex_label)
    TV_REACH(Hud, _email_field)
    TV_REACH(Hud, _hp_bar)
    TV_REACH(Hud, _panel)
    TV_REACH(Hud, _panel_title)
    TV_REACH(Hud, _password_field)
    TV_REACH(Hud, _pause_base)
    TV_REACH(Hud, _pause_box)
    TV_REACH(Hud, _pause_invite)
    TV_REACH(Hud, _pause_invite_note)
    TV_REACH(Hud, _pause_leave)
    TV_REACH(Hud, _pause_ship_note)
    TV_REACH(Hud, _placement_bar)
    TV_REACH(Hud, _placement_label)
    TV_REACH(Hud, _prompt)
    TV_REACH(Hud, _reticle)
    TV_REACH(Hud, _reticle_on)
    TV_REACH(Hud, _scan_bar)
    TV_REACH(Hud, _scan_name)
    TV_REACH(Hud, _scan_panel)
    TV_REACH(Hud, _toasts)
    TV_REACH_CALL(Hud, _do_login)
    TV_REACH_CALL(Hud, _frame_refresh)
    TV_REACH_CALL(Hud, _manual_save)
    TV_REACH_CALL(Hud, _on_discovery)
    TV_REACH_CALL(Hud, _open_inv)
    TV_REACH_CALL(Hud, _pause_to_menu)
    TV_REACH_CALL(Hud, _storage_move)
    TV_REACH_CALL(Hud, _sync_now)
    TV_REACH(UpdatePopup, _panel)
    TV_REACH(UpdatePopup, _title)
    TV_REACH(UpdatePopup, _notes)
    TV_REACH(UpdatePopup, _bar)
    TV_REACH(UpdatePopup, _later)
    TV_REACH(UpdatePopup, _action)
    TV_REACH_CALL(UpdatePopup, _on_action)
    TV_REACH_CALL(UpdatePopup, _on_downloaded)
    // --- quests ---
    TV_REACH_CALL(QuestManager, _actives)
    // --- player ---
    TV_REACH(Companion, _blink)
    TV_REACH_CALL(AppearanceManager, _on_response)
    TV_REACH_CALL(AppearanceManager, _save)
    TV_REACH_CALL(CharacterManager, _save)
    TV_REACH_CALL(AppearanceManager, _connect_client)
    TV_REACH(CharacterManager, _pending_name)
    TV_REACH_CALL(CharacterManager, _connect_client)
    TV_REACH_CALL(CharacterManager, _on_response)
    // --- core ---
    TV_REACH(GameManager, _solo_buildings)
    TV_REACH(SaveManager, _normal_path)
    // --- universe ---
    TV_REACH(GalaxyCache, _sectors)
    TV_REACH(UniverseManager, _manifests)
    TV_REACH(UniverseManager, _presence_t)
    TV_REACH_CALL(UniverseManager, _now)
    // --- networking ---
    TV_REACH(UpdateManager, _latest)
    TV_REACH(UpdateManager, _overlay_dir)
    TV_REACH(UpdateManager, _part_path)
    TV_REACH(UpdateManager, _final_path)
    TV_REACH_CALL(UpdateManager, _on_download_done)
    TV_REACH(UpdateManager, _sha256)
    TV_REACH_STATIC_DATA(UpdateManager, _platform_override)
    TV_REACH(NetworkManager, _busy)
    TV_REACH(NetworkManager, _queue)
    TV_REACH_CALL(NetworkManager, _handle_reply)
    TV_REACH_CALL(NetworkManager, _on_manifest)
    TV_REACH(NetworkManager, _backoff)
    TV_REACH(NetworkManager, _retry_in)
    TV_REACH(NetworkManager, _sync_updates)
    TV_REACH_CALL(NetworkManager, _write_queue)
    TV_REACH_CALL(NetworkManager, _write_session)
    TV_REACH(MultiplayerManager, _verify_calls)
    TV_REACH(MultiplayerManager, _tp_requests)
    TV_REACH_CALL(MultiplayerManager, _cli_ships)
    TV_REACH_CALL(MultiplayerManager, _step_ghosts)
    TV_REACH_CALL(MultiplayerManager, _finish_verify)
    TV_REACH_CALL(MultiplayerManager, _spawn_for)
    TV_REACH_CALL(MultiplayerManager, _apply_state)
    TV_REACH_CALL(MultiplayerManager, _make_avatar)
    TV_REACH_CALL(MultiplayerManager, _exec_cmd)
    // --- creatures ---
    TV_REACH(Creature, _body)
    TV_REACH(Creature, _eye)
    TV_REACH(Creature, _legs)
    TV_REACH(Creature, _pause)
    TV_REACH(Creature, _pivot)
    TV_REACH(Creature, _target)
    // --- scanner ---
    TV_REACH(ScannableObject, _marker)
    TV_REACH(ScannableObject, _marker_left)
    TV_REACH_CALL(Scanner, _wave_hit)
    TV_REACH_CALL(ChatPanel, _on_response)
    TV_REACH(ChatPanel, _last_id)
    TV_REACH(ChatPanel, _lines)
    TV_REACH(ChatPanel, _pending)
    TV_REACH(ChatPanel, _status)
    TV_REACH(ChatPanel, _timer)
    TV_REACH(ChatPanel, _input)
    TV_REACH(McChat, _lines)
    TV_REACH(McChat, _history)
    TV_REACH_CALL(McChat, _submit)
    // --- ship ---
    TV_REACH(Ship, _body)
    TV_REACH(EngineFlame, _mats)
    TV_REACH(ShipInterior, _hinge)
    TV_REACH(ShipInterior, _leds)
    TV_REACH(ShipInterior, _led_on)
    TV_REACH(ShipInterior, _thrust_handle)
    TV_REACH(ShipInterior, _cycling)
    TV_REACH(ShipInterior, _starting)
    TV_REACH(ShipThird, _calm)
    TV_REACH_CALL(ShipThird, _hover_step)
    TV_REACH_CALL(ShipInterior, _wall_start)
    TV_REACH_CALL(ShipInterior, _wall_ray)
    TV_REACH_CALL(ShipInterior, _lever_brake)
    TV_REACH_CALL(ShipInterior, _lever_course)
    TV_REACH_CALL(ShipInterior, _lever_dest)
    TV_REACH_CALL(ShipInterior, _lever_thrust)
    TV_REACH_STATIC(ShipInterior, _tone)
    TV_REACH(SpaceView, _gmap)
    TV_REACH(SpaceView, _title)
    TV_REACH(SpaceView, _mode_btn)
    TV_REACH(SpaceView, _info)
    TV_REACH(SpaceView, _list)
    TV_REACH(SpaceView, _status)
    TV_REACH(SpaceView, _travel_btn)
    TV_REACH(SpaceView, _wait_btn)
    TV_REACH(SpaceView, _land_btn)
    TV_REACH(SpaceView, _close_btn)
    TV_REACH(SpaceView, _hop_key)
    TV_REACH(SpaceView, _requested)
    TV_REACH(SpaceView, _hint)
    TV_REACH(SpaceView, _hint_color)
    TV_REACH_CALL(SpaceView, _refresh)
    TV_REACH_CALL(SpaceView, _select)
    TV_REACH_CALL(SpaceView, _select_key)
    TV_REACH_CALL(SpaceView, _pick_system)
    TV_REACH_CALL(SpaceView, _travel)
    TV_REACH_CALL(SpaceView, _close_view)
    TV_REACH_CALL(SpaceView, _can_redirect_phase)
    TV_REACH_CALL(SpaceView, _estimate)
    TV_REACH_CALL(SpaceView, _key_estimate)
    TV_REACH_CALL(SpaceView, _map_point)
    TV_REACH_STATIC(SpaceView, _fmt)
    TV_REACH(HeldControls, _wheel_cmd)
    TV_REACH_CALL(Flight, _cruise_blocked)
    TV_REACH_CALL(Flight, _third_drive)
    TV_REACH_CALL(Flight, _set_view)
    TV_REACH_CALL(Flight, _descent_step)
    TV_REACH_CALL(Flight, _update_travel)
    TV_REACH_CALL(Flight, _collisions)
    TV_REACH_CALL(Flight, _spawn_anomalies)
    TV_REACH_CALL(Flight, _scan)
    TV_REACH_CALL(Flight, _pcam)
    TV_REACH_CALL(SharedShip, _do_board)
    TV_REACH_CALL(GalaxyMap, _entries)
    TV_REACH_CALL(GalaxyMap, _sector_step)
};

}  // namespace tv
