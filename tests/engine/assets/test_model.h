#pragma once
// Writes a small model of our own with assimp's exporter: a red 2 x 2 quad facing +z on a node
// "Door" (counter-clockwise, as model files store it), with an animation "open" that slides the
// door 3 m along +x in 1 s and "close" that brings it back.
#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <string>

namespace tvtest {

inline aiNodeAnim* slide_channel(float from_x, float to_x) {
    auto* ch = new aiNodeAnim();
    ch->mNodeName = aiString("Door");
    ch->mNumPositionKeys = 2;
    ch->mPositionKeys = new aiVectorKey[2];
    ch->mPositionKeys[0] = aiVectorKey(0.0, aiVector3D(from_x, 0, 0));
    ch->mPositionKeys[1] = aiVectorKey(1.0, aiVector3D(to_x, 0, 0));
    ch->mNumRotationKeys = 1;
    ch->mRotationKeys = new aiQuatKey[1];
    ch->mRotationKeys[0] = aiQuatKey(0.0, aiQuaternion());
    ch->mNumScalingKeys = 1;
    ch->mScalingKeys = new aiVectorKey[1];
    ch->mScalingKeys[0] = aiVectorKey(0.0, aiVector3D(1, 1, 1));
    return ch;
}

inline aiAnimation* slide_animation(const char* name, float from_x, float to_x) {
    auto* a = new aiAnimation();
    a->mName = aiString(name);
    a->mDuration = 1.0;
    a->mTicksPerSecond = 1.0;
    a->mNumChannels = 1;
    a->mChannels = new aiNodeAnim*[1]{slide_channel(from_x, to_x)};
    return a;
}

// format: "gltf2" or "glb2". True when written.
inline bool write_test_model(const std::string& path, const char* format) {
    aiScene scene;
    scene.mRootNode = new aiNode("Model");
    auto* mat = new aiMaterial();
    aiColor4D red(1, 0, 0, 1);
    mat->AddProperty(&red, 1, AI_MATKEY_BASE_COLOR);
    mat->AddProperty(&red, 1, AI_MATKEY_COLOR_DIFFUSE);
    scene.mNumMaterials = 1;
    scene.mMaterials = new aiMaterial*[1]{mat};

    auto* mesh = new aiMesh();
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = 4;
    mesh->mVertices = new aiVector3D[4]{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh->mNormals = new aiVector3D[4]{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->mNumFaces = 2;
    mesh->mFaces = new aiFace[2];
    const unsigned tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f) {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f].mIndices = new unsigned[3]{tris[f][0], tris[f][1], tris[f][2]};
    }
    mesh->mMaterialIndex = 0;
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh*[1]{mesh};

    auto* door = new aiNode("Door");
    door->mNumMeshes = 1;
    door->mMeshes = new unsigned[1]{0};
    aiNode* children[] = {door};
    scene.mRootNode->addChildren(1, children);

    scene.mNumAnimations = 2;
    scene.mAnimations = new aiAnimation*[2]{slide_animation("open", 0, 3), slide_animation("close", 3, 0)};

    Assimp::Exporter exporter;
    return exporter.Export(&scene, format, path) == aiReturn_SUCCESS;
}

}  // namespace tvtest
